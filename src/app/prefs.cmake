# The property bag, the layouts of saved sections and the player profiles in the preferences
# file.
list(APPEND KS_APP_SOURCES property_bag.cpp profiles.cpp saved_layout.cpp)
