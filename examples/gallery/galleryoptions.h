// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_GALLERYOPTIONS_H
#define EASEL_GALLERY_GALLERYOPTIONS_H

// How the gallery window builds itself; the defaults are the interactive window.
struct GalleryOptions
{
    // Every tile with its service off (effects disabled, drawers uncached, the frame untransformed,
    // no mouse guard), so that a test can compare each tile with and without what it shows.
    bool servicesOff = false;
    // A picture that comes out the same at every run: no animation and no timings on screen;
    // once shown, the window acts out what each tile measures and then emits stillFrameReady().
    bool stillFrame = false;
};

#endif // EASEL_GALLERY_GALLERYOPTIONS_H
