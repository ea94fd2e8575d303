# Core services of the framework that need no window.
list(APPEND RO50_CORE_SOURCES file.cpp content_reader.cpp string_table.cpp task.cpp script.cpp asset.cpp
     desktop_wallpaper.cpp freed_memory.cpp folder_lock.cpp raise_request.cpp)
