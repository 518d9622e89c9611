// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_CONTROLPANEL_H
#define EASEL_GALLERY_CONTROLPANEL_H

#include <QColor>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
QT_END_NAMESPACE

// The side panel: plain widgets that report what the user set. It knows nothing of the scene;
// the window connects its signals to the items, and feeds back values that change elsewhere (a
// wheel zoom, the running animation).
class ControlPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ControlPanel(QWidget *parent = nullptr);
    ~ControlPanel() override;

    double noiseOpacity() const;
    double shadowDistance() const;
    double shadowBlurRadius() const;
    QColor shadowColor() const { return m_shadowColor; }
    double clipAngle() const;
    bool clipAnimated() const;

public Q_SLOTS:
    void showZoom(double zoom);
    void showClipAngle(double angle);
    void showDeepZoom(double zoom);

Q_SIGNALS:
    void zoomRequested(double zoom);
    void deepZoomRequested(double zoom);
    void noiseOpacityChanged(double opacity);
    void shadowDistanceChanged(double distance);
    void shadowBlurRadiusChanged(double radius);
    void shadowColorChanged(const QColor &color);
    void clipAngleChanged(double angle);
    void clipAnimationToggled(bool animated);
    void repaintCachesRequested();
    void resetFrameRequested();

private:
    void chooseShadowColor();
    void showShadowColor();

    QSlider *m_zoom;
    QLabel *m_zoomValue;
    QSlider *m_deepZoom;
    QLabel *m_deepZoomValue;
    QSlider *m_noiseOpacity;
    QLabel *m_noiseOpacityValue;
    QSlider *m_shadowDistance;
    QLabel *m_shadowDistanceValue;
    QSlider *m_shadowBlur;
    QLabel *m_shadowBlurValue;
    QPushButton *m_shadowColorButton;
    QColor m_shadowColor;
    QSlider *m_clipAngle;
    QLabel *m_clipAngleValue;
    QCheckBox *m_clipAnimated;
};

#endif // EASEL_GALLERY_CONTROLPANEL_H
