list(APPEND RO50_CORE_TESTS prefs_db_test.cpp debug_test.cpp)
