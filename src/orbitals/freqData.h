#pragma once
// The normal-mode store (placeholder: the file hub only keeps a pointer).

class FreqData {
};
