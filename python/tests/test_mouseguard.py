# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The mouse guard installed on a real widget from Python."""

import pytest

from qt import QApplication, QEvent, QMouseEvent, QObject, QPointF, QWidget, Qt, easel, sip


def send(widget, kind, button, buttons):
    event = QMouseEvent(kind, QPointF(5, 5), QPointF(5, 5), button, buttons,
                        Qt.KeyboardModifier.NoModifier)
    QApplication.sendEvent(widget, event)


def test_left_press_grabs_and_release_ungrabs(app):
    widget = QWidget()
    widget.show()
    guard = easel.GraphicsViewportMouseGuard()
    widget.installEventFilter(guard)
    try:
        send(widget, QEvent.Type.MouseButtonPress, Qt.MouseButton.RightButton,
             Qt.MouseButton.RightButton)
        assert QWidget.mouseGrabber() is None
        send(widget, QEvent.Type.MouseButtonPress, Qt.MouseButton.LeftButton,
             Qt.MouseButton.LeftButton)
        assert QWidget.mouseGrabber() is widget
        send(widget, QEvent.Type.MouseButtonRelease, Qt.MouseButton.LeftButton,
             Qt.MouseButton.NoButton)
        assert QWidget.mouseGrabber() is None
    finally:
        if QWidget.mouseGrabber():
            QWidget.mouseGrabber().releaseMouse()


def test_guard_owned_by_its_parent_and_ends_with_it(app):
    widget = QWidget()
    widget.show()
    parent = QObject()
    guard = easel.GraphicsViewportMouseGuard(parent)
    widget.installEventFilter(guard)
    sip.delete(parent)
    send(widget, QEvent.Type.MouseButtonPress, Qt.MouseButton.LeftButton,
         Qt.MouseButton.LeftButton)
    assert QWidget.mouseGrabber() is None


@pytest.mark.parametrize("watched, event", [
    (None, QEvent(QEvent.Type.MouseButtonPress)),
    ("widget", None),
    (None, None),
])
def test_subclass_filtering_none_raises(app, watched, event):
    class Forwarding(easel.GraphicsViewportMouseGuard):
        def forward(self, watched, event):
            return super().eventFilter(watched, event)

    widget = QWidget()
    with pytest.raises(TypeError):
        Forwarding().forward(widget if watched == "widget" else watched, event)
