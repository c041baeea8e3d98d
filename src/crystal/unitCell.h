#pragma once
// The crystal cell (placeholder: the file hub only keeps a pointer).

class UnitCell {
};
