list(APPEND RO50_CORE_TESTS file_test.cpp content_reader_test.cpp string_table_test.cpp script_test.cpp asset_test.cpp
     task_test.cpp freed_memory_test.cpp folder_lock_test.cpp raise_request_test.cpp texture_test.cpp)
