#pragma once
// Registers the images compiled into the program (a static library's resources
// need an explicit call before the first use).
void zin_init_resources();
