#pragma once
// The IR spectrum of the normal-mode store on its side: wavenumber up the
// widget, absorption to the left of a zero line near the right edge, a tick
// per mode on the right and a red dot at the selected mode. A click selects
// the mode nearest to the clicked height.

#include "orbitals/irSpectrum.h"

#include <QFont>
#include <QPen>
#include <QWidget>

class FreqData;

class plotIr : public QWidget {
    Q_OBJECT

public:
    plotIr(QWidget* parent, FreqData* vib);

    // Builds the spectrum and selects the most intense mode.
    void init();
    int get_selectFreq() const { return selectFreq; }
    void set_selectFreq(int i) { selectFreq = i; }
    const IrSpectrum& spectrum() const { return ir; }
    // True when the selection is one of the stored modes.
    bool selection_valid() const;

signals:
    void changeFrequency();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int freq_y(double frequency, int ymin, int ymax) const;

    int selectFreq = 0;
    FreqData* curVib;
    QPen pen;
    QFont font;
    int plotXmin = 0, plotXmax = 0, plotYmin = 0, plotYmax = 0;
    IrSpectrum ir;
};
