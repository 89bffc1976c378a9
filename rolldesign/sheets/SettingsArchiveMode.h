// The two archive layouts of the named settings records (drawing layouts,
// export options): inside a design document the record's body alone; in
// the profile database a 32-bit mark (1), the name and the description
// before the body. Each record class keeps its own process-wide mode: the
// profile database sets it to the database layout before it reads or
// writes records, the design document sets it back before it archives.
#pragma once

enum ESettingsArchiveMode : int {
    SETTINGS_ARCHIVE_DOCUMENT = 0,
    SETTINGS_ARCHIVE_DATABASE = 1,
};

// The 32-bit value before name and description in the database layout
// (read and ignored).
inline constexpr int SETTINGS_DATABASE_MARK = 1;
