#pragma once

// Files a drag test drops, and what the catalogue holds afterwards.

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
