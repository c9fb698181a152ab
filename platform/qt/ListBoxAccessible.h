#pragma once
// Screen readers see a list box as a list whose items are its lines: each
// with its text, its place on screen and whether it is selected.

namespace platform {

// Registers the interface with Qt's accessibility once; every list box
// calls it when it is made.
void InstallListBoxAccessibility();

} // namespace platform
