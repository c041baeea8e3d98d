#pragma once
// The Gaussian batch store (placeholder: the file hub only keeps a pointer).

class gControl {
};
