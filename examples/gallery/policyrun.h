// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GALLERY_POLICYRUN_H
#define EASEL_GALLERY_POLICYRUN_H

#include <easel/cacheddrawer.h>

#include <QObject>
#include <QSizeF>

#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QPaintDevice;
QT_END_NAMESPACE

// One drawer under one policy, painted offscreen through a fixed script of frames (a zoom from
// 1× to 2×, then a pause), counting in each frame what its draw function did: drew into one of
// the drawer's images, or straight onto the frame. That is what tells the policies apart, and it
// depends on the policy and the sizes alone, so the draw function is a cheap stand-in for the
// tile's costly one.
class PolicyRun : public QObject
{
    Q_OBJECT

public:
    struct Frame
    {
        double zoom = 1;
        // The frame comes after the script's pause, which outlasts DeferredCache's countdown.
        bool afterPause = false;
        int intoImage = 0;
        int ontoFrame = 0;
    };

    PolicyRun(CacheType cacheType, const QSizeF &area, QObject *parent = nullptr);
    ~PolicyRun() override;

    // Paints the frames before the pause at once and the others after it; finished() follows.
    void start();
    bool isFinished() const { return m_finished; }
    // The script's frames, counted as far as they have been painted.
    const std::vector<Frame> &frames() const { return m_frames; }

Q_SIGNALS:
    void finished();

private:
    void paintFrame(Frame &frame);
    void paintFrames(bool afterPause);

    QSizeF m_area;
    std::unique_ptr<CachedDrawer> m_drawer;
    std::vector<Frame> m_frames;
    // The frame being painted, and the device it paints on.
    Frame *m_current = nullptr;
    const QPaintDevice *m_frameDevice = nullptr;
    bool m_started = false;
    bool m_finished = false;
};

#endif // EASEL_GALLERY_POLICYRUN_H
