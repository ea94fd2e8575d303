# The property bag and the player profiles in the preferences file.
list(APPEND KS_APP_SOURCES property_bag.cpp profiles.cpp)
