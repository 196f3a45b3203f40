#pragma once
// Registers the global functions of the program (the export entry) by name.
void points_register();
