// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_MOUSEGUARD_H
#define EASEL_MOUSEGUARD_H

#include <easel/easel_export.h>
#include <easel/version.h>

#include <QObject>

#include <memory>

namespace Easel {
class HeldMouseGrab;
}

// Hidden from moc as in cacheddrawer.h, so that a meta-object would carry the plain class name.
#ifndef Q_MOC_RUN
namespace Easel {
#endif

/*!
 * \brief Event filter that makes a widget hold the mouse grab while the left button, pressed on
 * it, stays down.
 *
 * Install one guard with QObject::installEventFilter() on every widget that should keep
 * receiving mouse events during a left-button drag, even when the pointer leaves it (a
 * QGraphicsView's viewport, say). On a left-button press that the watched widget receives first,
 * it calls QWidget::grabMouse() when no widget holds the mouse grab; on the left-button release it
 * calls QWidget::releaseMouse(). Other buttons and double-clicks are ignored, objects that are not
 * widgets are left alone, and no event is ever changed or stopped: the widget receives everything
 * as it would without the guard. Only real mouse events are read: a plain QEvent that bears a
 * mouse type (sent or posted by anyone, to any object) holds no buttons, and the guard passes it
 * on without acting on it.
 *
 * QWidget::grabMouse() silently ends the grab of whichever widget holds it, so while any widget
 * holds the grab (one that the application took, or the guard's own) the guard takes none: a
 * widget that the application grabbed keeps its grab through the drag. A press that a widget
 * ignores is handed on by Qt to its parents; a guarded parent takes no grab for it, since that
 * would take the drag's moves from the widget that was pressed. A press from the window system
 * belongs to the widget it reaches first; a press that the application sends
 * (QCoreApplication::sendEvent()) counts as the watched widget's own unless it lies on one of its
 * children, which a real press there would reach first.
 *
 * Installed on the whole application (QCoreApplication::installEventFilter()), the guard watches
 * every widget: a left press makes the widget that receives it first hold the grab, unless some
 * widget holds one already, and the drag's moves go to that widget wherever the pointer is.
 *
 * The guard releases only a grab that it took itself. A drag does not always end with a release
 * on the widget, so while the guard holds a grab it watches the application's events and also
 * releases the grab when any mouse event, wherever delivered, shows the left button up (a popup
 * menu or a modal dialog opened by the press takes the release), when the widget is hidden or
 * blocked by a modal window, and when the guard is destroyed. A removed guard ends its grab at the
 * end of the drag. A grab that passed to another widget is left alone. The watch of the
 * application's events exists only while the guard holds a grab.
 *
 * One guard can serve any number of widgets; the mouse grab is one for the whole application,
 * so it holds at most one grab at a time. It installs itself nowhere; removing it
 * (QObject::removeEventFilter) or destroying it ends its effect. A non-null \a parent owns the
 * guard.
 */
class EASEL_EXPORT GraphicsViewportMouseGuard : public QObject
{
    Q_OBJECT

public:
    /*!
     * \brief Creates a guard; a non-null \a parent owns it.
     */
    explicit GraphicsViewportMouseGuard(QObject *parent = nullptr);
    ~GraphicsViewportMouseGuard() override;

protected:
    /*!
     * \brief Grabs or releases the mouse for \a watched as the class description says, and
     * returns false: \a event always goes on to \a watched unchanged.
     */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DISABLE_COPY(GraphicsViewportMouseGuard)

    const std::unique_ptr<Easel::HeldMouseGrab> m_grab;
};

#ifndef Q_MOC_RUN
} // namespace Easel
#endif

// The name as it was before the namespace, for code written then (see Easel).
#ifndef EASEL_NO_GLOBAL_NAMES
using Easel::GraphicsViewportMouseGuard;
#endif

#endif // EASEL_MOUSEGUARD_H
