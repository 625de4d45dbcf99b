#pragma once

// Files a drag test drops, and what the catalogue holds afterwards.

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace testhost
{
    // A short 16-bit mono sine (0.1 s unless told).
    inline void writeWav (const std::filesystem::path& file, int frames = 4410)
    {
        std::ofstream out (file, std::ios::binary);
        auto u32 = [&out] (uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
        auto u16 = [&out] (uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };
        out.write ("RIFF", 4); u32 (36 + frames * 2); out.write ("WAVE", 4);
        out.write ("fmt ", 4); u32 (16); u16 (1); u16 (1); u32 (44100); u32 (88200); u16 (2); u16 (16);
        out.write ("data", 4); u32 (frames * 2);

        for (int i = 0; i < frames; ++i)
            u16 ((uint16_t) (int16_t) (8000.0 * std::sin (0.05 * i)));
    }

    // A folder of small sound files, made once in the build tree and shared by the tests that
    // drop or scan many files (each into a catalogue of its own): writing tens of thousands of
    // files for every test would take longer than the tests. Empty ones serve where nothing
    // reads them (a drop that is cancelled, a scan that finds nothing new): they take no room.
    inline std::filesystem::path sharedSoundFolder (const std::filesystem::path& buildFolder, int count, bool empty = false)
    {
        namespace fs = std::filesystem;
        const auto folder = buildFolder / "fixtures" / ((empty ? "empty-sounds-" : "sounds-") + std::to_string (count));

        if (fs::is_directory (folder))
            return folder;

        // Made beside it and moved into place whole, so a run stopped half-way leaves no short folder.
        const fs::path partial = folder.string() + ".partial-" + std::to_string (::getpid());
        fs::create_directories (partial);

        for (int i = 0; i < count; ++i)
        {
            const auto file = partial / ("s" + std::to_string (i) + ".wav");

            if (empty)
                std::ofstream { file };
            else
                writeWav (file, 64);
        }

        std::error_code error;
        fs::rename (partial, folder, error);

        if (error)
            fs::remove_all (partial, error);

        return folder;
    }

    inline std::vector<std::string> cataloguedPaths (const std::filesystem::path& catalogue)
    {
        std::vector<std::string> paths;
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;

        if (sqlite3_open (catalogue.c_str(), &db) == SQLITE_OK
            && sqlite3_prepare_v2 (db, "SELECT full_path FROM mainTable ORDER BY full_path", -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step (statement) == SQLITE_ROW)
                paths.emplace_back (reinterpret_cast<const char*> (sqlite3_column_text (statement, 0)));

        sqlite3_finalize (statement);
        sqlite3_close (db);
        return paths;
    }
}
