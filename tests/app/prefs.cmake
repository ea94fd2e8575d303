# The property bag, the layouts of saved sections and the player profiles in the preferences
# file.
list(APPEND KS_APP_TESTS property_bag_test.cpp profiles_test.cpp saved_layout_test.cpp
     scratch_mount.cpp)
list(APPEND KS_APP_TEST_LIBS ks_app)
