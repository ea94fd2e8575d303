"""The scenarios of the first rooms and the menus, one module per area."""
