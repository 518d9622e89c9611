// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_INPUT_HELDMOUSEGRAB_P_H
#define EASEL_INPUT_HELDMOUSEGRAB_P_H

#include <QObject>
#include <QPointer>

class QWidget;

namespace Easel {

/*
 * The one mouse grab that a mouse guard took, and the watch that ends it.
 *
 * A left drag does not always end with a release that reaches the grabbing widget: a popup menu
 * or a modal dialog opened by the press takes the release, the guard may be removed or destroyed
 * mid-drag, the widget may be hidden or lose the grab to another. So while the grab is held, this
 * object filters every event of the application and ends the grab as soon as any mouse event
 * shows the left button up, the widget is hidden or blocked by a modal window, or the grab has
 * passed to someone else (then it is only forgotten, never released). The application-wide
 * filter is installed only while a grab is held: an idle guard costs nothing.
 */
class HeldMouseGrab : public QObject
{
    Q_OBJECT

public:
    HeldMouseGrab();
    // Ends a grab still held, as destroying the guard must.
    ~HeldMouseGrab() override;

    // Makes \a widget the mouse grabber and watches for the end of the drag, unless any widget
    // holds the grab already: that grab is left to its holder.
    void take(QWidget *widget);
    // Releases the grab if this object took it and the widget still holds it; forgets it anyway.
    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether \a event, delivered to \a watched, means the left-button drag is over.
    bool endsTheDrag(QObject *watched, QEvent *event) const;
    void forget();

    QPointer<QWidget> m_widget;

    Q_DISABLE_COPY(HeldMouseGrab)
};

} // namespace Easel

#endif // EASEL_INPUT_HELDMOUSEGRAB_P_H
