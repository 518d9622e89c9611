// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_GALLERYVIEW_H
#define EASEL_GALLERY_GALLERYVIEW_H

#include <QGraphicsView>

// The gallery's view: zooms with the mouse wheel about the pointer, and by setZoom() about the
// centre.
class GalleryView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GalleryView(QGraphicsScene *scene, QWidget *parent = nullptr);
    ~GalleryView() override;

    static constexpr double MinimumZoom = 0.25;
    static constexpr double MaximumZoom = 4.0;

    double zoom() const { return m_zoom; }

public Q_SLOTS:
    void setZoom(double zoom);

Q_SIGNALS:
    void zoomChanged(double zoom);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void applyZoom(double zoom, ViewportAnchor anchor);

    double m_zoom = 1.0;
};

#endif // EASEL_GALLERY_GALLERYVIEW_H
