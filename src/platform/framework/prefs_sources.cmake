list(APPEND RO50_CORE_SOURCES prefs_db.cpp prefs_writer.cpp)
