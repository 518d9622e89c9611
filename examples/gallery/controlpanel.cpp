// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "controlpanel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds a column of grouped sliders, buttons and a check box, and turns their integer positions
// into the zooms, opacity, distances and angle that the rest of the program works with. User input
// runs from a widget's signal through a conversion to a value label and then out as a signal of
// the panel. The show functions carry values the other way, with the slider's signals blocked so
// that nothing echoes back. The sliders themselves hold the current values, and the getters read
// them; only the shadow colour has a member of its own.
QSlider *makeSlider(int minimum, int maximum, int value, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    return slider;
}

// A slider with its value printed beside it, as one row of a form.
QWidget *sliderRow(QSlider *slider, QLabel *value, QWidget *parent)
{
    // The layout reparents both widgets to the row, so the row owns them whatever parent they were
    // created with.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider, 1);
    // Reserves room for the text, so that the slider keeps its length while short values change.
    value->setMinimumWidth(44);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(value);
    return row;
}

// Zoom slider positions are logarithmic, so that 25 % and 400 % sit equally far from 100 %.
constexpr int kZoomSteps = 100;

int zoomToPosition(double zoom)
{
    return qRound(std::log2(zoom) / 2 * kZoomSteps);
}

// Inverse of zoomToPosition up to rounding: position 50 gives 2 and -50 gives 0.5, while a zoom of
// 1.5 becomes position 29 and comes back as about 1.495.
double positionToZoom(int position)
{
    return std::exp2(2.0 * position / kZoomSteps);
}

// The deep zoom's slider is logarithmic too: ten steps double the zoom, from 1× to 64×.
constexpr int kDeepZoomStepsPerDoubling = 10;
// The slider's range is the product of the two constants, 0 to 60, and 2 to the power of 6 is the
// 64× at its end.
constexpr int kDeepZoomDoublings = 6;

// A zoom of 3 gives 15.85, rounded to position 16, which stands for about 3.03.
int deepZoomToPosition(double zoom)
{
    return qRound(std::log2(zoom) * kDeepZoomStepsPerDoubling);
}

// The cast keeps the division from truncating: position 5 must give 2 to the power of 0.5, about
// 1.41, and not 1.
double positionToDeepZoom(int position)
{
    return std::exp2(double(position) / kDeepZoomStepsPerDoubling);
}

// One decimal below ten keeps neighbouring slider steps apart; position 33 reads 9.8× and position
// 34 reads 11×.
QString deepZoomText(double zoom)
{
    return ControlPanel::tr("%1×").arg(zoom, 0, 'f', zoom < 10 ? 1 : 0);
}

} // namespace

// Creates the widgets first, fills in the value labels next and connects the signals last, so that
// setting the starting values emits none of the panel's signals. Whoever uses the panel gets the
// starting state from the getters. The widgets have Qt parents, which delete them.
ControlPanel::ControlPanel(QWidget *parent) : QWidget(parent), m_shadowColor(20, 30, 90, 150)
{
    auto *layout = new QVBoxLayout(this);

    auto *heading = new QLabel(
        tr("<b>Easel gallery</b><br>Every drawing service of the library, "
           "live. Wheel over the view to zoom it, over the deep zoom tile to zoom into its sheet."),
        this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto *view = new QGroupBox(tr("View"), this);
    auto *viewForm = new QFormLayout(view);
    m_zoom = makeSlider(-kZoomSteps, kZoomSteps, 0, view);
    m_zoomValue = new QLabel(view);
    viewForm->addRow(tr("Zoom"), sliderRow(m_zoom, m_zoomValue, view));
    auto *repaint = new QPushButton(tr("Repaint the drawers"), view);
    repaint->setToolTip(tr("Repaint the five drawer tiles and compare the time each paint takes"));
    viewForm->addRow(repaint);
    m_deepZoom = makeSlider(0, kDeepZoomStepsPerDoubling * kDeepZoomDoublings, 0, view);
    m_deepZoomValue = new QLabel(view);
    m_deepZoom->setToolTip(
        tr("The zoom of the deep zoom tile; the wheel over the tile sets it too"));
    viewForm->addRow(tr("Deep zoom"), sliderRow(m_deepZoom, m_deepZoomValue, view));
    layout->addWidget(view);

    auto *noise = new QGroupBox(tr("Gradient noise"), this);
    auto *noiseForm = new QFormLayout(noise);
    m_noiseOpacity = makeSlider(0, 100, 40, noise);
    m_noiseOpacityValue = new QLabel(noise);
    noiseForm->addRow(tr("Opacity"), sliderRow(m_noiseOpacity, m_noiseOpacityValue, noise));
    layout->addWidget(noise);

    auto *shadow = new QGroupBox(tr("Shadow"), this);
    auto *shadowForm = new QFormLayout(shadow);
    m_shadowDistance = makeSlider(0, 30, 6, shadow);
    m_shadowDistanceValue = new QLabel(shadow);
    shadowForm->addRow(tr("Distance"), sliderRow(m_shadowDistance, m_shadowDistanceValue, shadow));
    m_shadowBlur = makeSlider(0, 40, 14, shadow);
    m_shadowBlurValue = new QLabel(shadow);
    shadowForm->addRow(tr("Blur radius"), sliderRow(m_shadowBlur, m_shadowBlurValue, shadow));
    m_shadowColorButton = new QPushButton(shadow);
    shadowForm->addRow(tr("Colour"), m_shadowColorButton);
    layout->addWidget(shadow);

    auto *clip = new QGroupBox(tr("Rotated clip path"), this);
    auto *clipForm = new QFormLayout(clip);
    m_clipAngle = makeSlider(0, 359, 20, clip);
    m_clipAngleValue = new QLabel(clip);
    clipForm->addRow(tr("Angle"), sliderRow(m_clipAngle, m_clipAngleValue, clip));
    m_clipAnimated = new QCheckBox(tr("Animate the angle property"), clip);
    // Checked before toggled is connected, so clipAnimationToggled does not report this starting
    // state.
    m_clipAnimated->setChecked(true);
    clipForm->addRow(m_clipAnimated);
    layout->addWidget(clip);

    auto *frame = new QGroupBox(tr("Transform geometry"), this);
    auto *frameLayout = new QVBoxLayout(frame);
    auto *frameHint = new QLabel(
        tr("Drag a corner handle of the frame to resize it; hold Shift to keep its aspect ratio."),
        frame);
    frameHint->setWordWrap(true);
    frameLayout->addWidget(frameHint);
    auto *resetFrame = new QPushButton(tr("Reset the frame"), frame);
    frameLayout->addWidget(resetFrame);
    layout->addWidget(frame);
    // Takes up the spare height, so that the groups stay together at the top.
    layout->addStretch(1);

    // The sliders already have their values, but the labels and the colour button are still blank
    // until these calls.
    showZoom(1.0);
    showDeepZoom(1.0);
    m_noiseOpacityValue->setText(QString::number(noiseOpacity(), 'f', 2));
    m_shadowDistanceValue->setText(QString::number(shadowDistance()));
    m_shadowBlurValue->setText(QString::number(shadowBlurRadius()));
    showShadowColor();
    showClipAngle(clipAngle());

    // The signal carries the unrounded zoom and only the label is rounded: position 1 emits about
    // 1.014 and shows 101 %.
    connect(m_zoom, &QSlider::valueChanged, this, [this](int position) {
        const double zoom = positionToZoom(position);
        m_zoomValue->setText(tr("%1 %").arg(qRound(zoom * 100)));
        Q_EMIT zoomRequested(zoom);
    });
    connect(m_deepZoom, &QSlider::valueChanged, this, [this](int position) {
        const double zoom = positionToDeepZoom(position);
        m_deepZoomValue->setText(deepZoomText(zoom));
        Q_EMIT deepZoomRequested(zoom);
    });
    connect(repaint, &QPushButton::clicked, this, &ControlPanel::repaintCachesRequested);
    // The slider has stored its new value by the time it emits valueChanged, so the getter can be
    // read here, and the label and the signal use the same conversion.
    connect(m_noiseOpacity, &QSlider::valueChanged, this, [this] {
        m_noiseOpacityValue->setText(QString::number(noiseOpacity(), 'f', 2));
        Q_EMIT noiseOpacityChanged(noiseOpacity());
    });
    connect(m_shadowDistance, &QSlider::valueChanged, this, [this] {
        m_shadowDistanceValue->setText(QString::number(shadowDistance()));
        Q_EMIT shadowDistanceChanged(shadowDistance());
    });
    connect(m_shadowBlur, &QSlider::valueChanged, this, [this] {
        m_shadowBlurValue->setText(QString::number(shadowBlurRadius()));
        Q_EMIT shadowBlurRadiusChanged(shadowBlurRadius());
    });
    connect(m_shadowColorButton, &QPushButton::clicked, this, &ControlPanel::chooseShadowColor);
    // Moving the slider by hand takes the angle over from the animation.
    connect(
        m_clipAngle, &QSlider::sliderPressed, this, [this] { m_clipAnimated->setChecked(false); });
    // Runs for changes made on the slider; showClipAngle blocks this signal and sets the label
    // itself.
    connect(m_clipAngle, &QSlider::valueChanged, this, [this](int angle) {
        m_clipAngleValue->setText(tr("%1°").arg(angle));
        Q_EMIT clipAngleChanged(angle);
    });
    connect(m_clipAnimated, &QCheckBox::toggled, this, &ControlPanel::clipAnimationToggled);
    connect(resetFrame, &QPushButton::clicked, this, &ControlPanel::resetFrameRequested);
}

ControlPanel::~ControlPanel() = default;

// Maps the slider's 0 to 100 onto 0 to 1, so the starting position 40 is 0.4. The divisor must
// stay floating point, or every position below 100 would give 0.
double ControlPanel::noiseOpacity() const
{
    return m_noiseOpacity->value() / 100.0;
}

double ControlPanel::shadowDistance() const
{
    return m_shadowDistance->value();
}

double ControlPanel::shadowBlurRadius() const
{
    return m_shadowBlur->value();
}

double ControlPanel::clipAngle() const
{
    return m_clipAngle->value();
}

bool ControlPanel::clipAnimated() const
{
    return m_clipAnimated->isChecked();
}

// The label shows the zoom passed in, not the one the slider can express. A zoom of 5 leaves the
// slider at its end, 100, while the text reads 500 %.
void ControlPanel::showZoom(double zoom)
{
    // Without the blocker, setValue would emit zoomRequested with the zoom rounded to a slider
    // step, 1.495 in place of 1.5, and so alter the zoom being shown. The handle still moves, but
    // the label has to be set by hand.
    const QSignalBlocker blocker(m_zoom);
    m_zoom->setValue(zoomToPosition(zoom));
    m_zoomValue->setText(tr("%1 %").arg(qRound(zoom * 100)));
}

void ControlPanel::showDeepZoom(double zoom)
{
    // Blocked for the same reason as in showZoom: deepZoomRequested would send back 3.03 for a
    // zoom of 3.
    const QSignalBlocker blocker(m_deepZoom);
    m_deepZoom->setValue(deepZoomToPosition(zoom));
    m_deepZoomValue->setText(deepZoomText(zoom));
}

void ControlPanel::showClipAngle(double angle)
{
    const QSignalBlocker blocker(m_clipAngle);
    // Rounding can reach a full turn, which the slider's range of 0 to 359 lacks: 359.6 rounds to
    // 360 and wraps to 0. The remainder keeps its sign, so the angle is expected to be zero or
    // more.
    const int degrees = qRound(angle) % 360;
    m_clipAngle->setValue(degrees);
    m_clipAngleValue->setText(tr("%1°").arg(degrees));
}

void ControlPanel::chooseShadowColor()
{
    // Blocks until the dialog closes, and returns an invalid colour when it is cancelled; the old
    // colour then stays and no signal goes out.
    const QColor color = QColorDialog::getColor(
        m_shadowColor, this, tr("Shadow colour"), QColorDialog::ShowAlphaChannel);
    if (!color.isValid())
        return;
    // Stored before the button is refreshed, because showShadowColor reads the member.
    m_shadowColor = color;
    showShadowColor();
    Q_EMIT shadowColorChanged(color);
}

void ControlPanel::showShadowColor()
{
    // A new pixmap has undefined contents, so the fill has to cover all of it.
    QPixmap swatch(28, 14);
    swatch.fill(m_shadowColor);
    m_shadowColorButton->setIcon(swatch);
    // HexArgb puts the alpha first: the starting colour (20, 30, 90, 150) reads #96141e5a.
    m_shadowColorButton->setText(m_shadowColor.name(QColor::HexArgb));
}
