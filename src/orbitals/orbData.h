#pragma once
// The orbital store (placeholder: the file hub only keeps a pointer).

class OrbData {
};
