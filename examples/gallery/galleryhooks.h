// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_GALLERYHOOKS_H
#define EASEL_GALLERY_GALLERYHOOKS_H

#include "galleryoptions.h"

#include <QJsonDocument>

class GalleryWindow;

// What the screenshot and the gallery test need beyond the interactive window: each tile with its
// service off, a still frame, and where each tile lies in a screenshot. The window itself builds
// every tile with its service attached, as an application would.
class GalleryHooks
{
public:
    // Applies \a options to a window that has just been built, before it is shown.
    static void apply(GalleryWindow &window, const GalleryOptions &options);

    // Each tile's name, kind and content area in the window's pixels, times \a pixelRatio, so
    // that a test can cut the tiles out of a screenshot.
    static QJsonDocument tileGeometry(const GalleryWindow &window, qreal pixelRatio);

private:
    static void turnServicesOff(GalleryWindow &window);
    static void holdStill(GalleryWindow &window);
};

#endif // EASEL_GALLERY_GALLERYHOOKS_H
