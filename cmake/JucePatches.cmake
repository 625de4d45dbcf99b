# The framework comes from the system package. Where its code must change, the change is a small
# patch in third_party/juce-patches (each says at its top why), applied at configure time to a copy
# of the affected module in the build folder; the module's target then compiles the copy instead of
# the system files. Only a module's own sources move: the copy's .cpp includes its private files
# relatively, so every patched line is compiled from the copy, while the public headers it shares
# with other modules stay identical.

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

            # The framework's files end their lines in CR LF; the patches are kept in plain LF.
            foreach(patched IN LISTS files_of_${hash})
                file(READ "${copies}/${patched}" text)
                string(REPLACE "\r\n" "\n" text "${text}")
                file(WRITE "${copies}/${patched}" "${text}")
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

    foreach(module IN LISTS modules)
        get_target_property(sources ${module} INTERFACE_SOURCES)
        set(redirected ${sources})
        list(TRANSFORM redirected REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${copies}/${module}/")

        if(redirected STREQUAL sources)
            message(FATAL_ERROR "Could not point ${module} at its patched copy (sources: ${sources})")
        endif()

        set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${redirected}")
    endforeach()
endfunction()
