# The framework comes from the system package. Where its code must change, the change is a small
# patch in third_party/juce-patches (each says at its top why), applied at configure time to a copy
# of the affected module in the build folder; the targets that compile that module then compile the
# copy instead of the system files. Only a module's own sources move: a module's .cpp includes its
# private files relatively, so every patched line is compiled from the copy, while the public
# headers other modules include stay the system's (the patches leave them alone).

function(lark_patch_juce_modules)
    find_program(LARK_PATCH_PROGRAM patch)

    if(NOT LARK_PATCH_PROGRAM)
        message(FATAL_ERROR "The 'patch' program is needed for third_party/juce-patches (Debian package 'patch').")
    endif()

    set(copies "${CMAKE_BINARY_DIR}/juce-patched")
    set(modules)
    set(fingerprint "${JUCE_VERSION} ${JUCE_MODULES_DIR}")

    foreach(patch_file IN LISTS ARGN)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
        file(SHA256 "${patch_file}" hash)
        string(APPEND fingerprint " ${hash}")

        file(STRINGS "${patch_file}" patched_files REGEX "^\\+\\+\\+ b/")
        list(TRANSFORM patched_files REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1")
        set(files_of_${hash} ${patched_files})

        foreach(patched IN LISTS patched_files)
            string(REGEX REPLACE "/.*$" "" module "${patched}")
            list(APPEND modules ${module})
        endforeach()
    endforeach()

    list(REMOVE_DUPLICATES modules)

    # Copy and patch again only when a patch or the framework changed.
    set(stamp "${copies}/.fingerprint")
    set(previous "")

    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous)
    endif()

    if(NOT previous STREQUAL fingerprint)
        file(REMOVE_RECURSE "${copies}")

        foreach(module IN LISTS modules)
            file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${copies}")
        endforeach()

        foreach(patch_file IN LISTS ARGN)
            file(SHA256 "${patch_file}" hash)

            # The framework's files end their lines in CR LF; the patches are kept in plain LF. A
            # file a patch adds is not there yet.
            foreach(patched IN LISTS files_of_${hash})
                if(EXISTS "${copies}/${patched}")
                    file(READ "${copies}/${patched}" text)
                    string(REPLACE "\r\n" "\n" text "${text}")
                    file(WRITE "${copies}/${patched}" "${text}")
                endif()
            endforeach()

            execute_process(
                COMMAND "${LARK_PATCH_PROGRAM}" -p1 --forward --batch -d "${copies}" -i "${patch_file}"
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)

            if(failed)
                message(FATAL_ERROR "${patch_file} does not apply to ${JUCE_MODULES_DIR}:\n${output}")
            endif()
        endforeach()

        file(WRITE "${stamp}" "${fingerprint}")
        message(STATUS "Framework modules patched: ${modules}")
    endif()

    # Every target that compiles a patched module's sources (a module's own target, and for the
    # plug-in client its per-format wrapper targets) compiles the copy instead.
    get_property(targets DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)

    foreach(module IN LISTS modules)
        set(redirected_any FALSE)

        foreach(target IN LISTS targets)
            get_target_property(sources ${target} INTERFACE_SOURCES)

            if(NOT sources)
                continue()
            endif()

            set(redirected ${sources})
            list(TRANSFORM redirected REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${copies}/${module}/")

            if(NOT redirected STREQUAL sources)
                set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${redirected}")
                set(redirected_any TRUE)
            endif()
        endforeach()

        if(NOT redirected_any)
            message(FATAL_ERROR "No target compiles ${module} from ${JUCE_MODULES_DIR}; cannot use its patched copy")
        endif()
    endforeach()
endfunction()
