# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The five effects on items of a real scene, rendered into an image, and who owns them."""
import gc
import sys

import pytest

from qt import (
    QColor, QGraphicsRectItem, QGraphicsScene, QImage, QObject, QPainter, QPainterPath, QPalette,
    QPointF, QPropertyAnimation, QRectF, QTransform, QWidget, easel, sip)


SCENE = QRectF(0, 0, 100, 100)


def square(rect):
    path = QPainterPath()
    path.addRect(rect)
    return path


def scene_with_square(colour=QColor(0, 0, 255)):
    """A scene with an opaque 40 × 40 square at (30, 30), no pen."""
    scene = QGraphicsScene(SCENE)
    item = QGraphicsRectItem(0, 0, 40, 40)
    item.setPos(30, 30)
    item.setBrush(colour)
    item.setPen(QColor(0, 0, 0, 0))
    scene.addItem(item)
    return scene, item


def render(scene):
    image = QImage(100, 100, QImage.Format.Format_ARGB32_Premultiplied)
    image.fill(0)
    painter = QPainter(image)
    scene.render(painter, QRectF(0, 0, 100, 100), SCENE)
    painter.end()
    return image


def colour(image, x, y):
    return QColor.fromRgba(image.pixel(x, y))


def test_background_color_fills_the_bounds_under_the_source(app):
    scene, item = scene_with_square(QColor(0, 0, 255, 0))  # a transparent square
    effect = easel.GraphicsEffectBackgroundColor(QColor(0, 255, 0))
    item.setGraphicsEffect(effect)
    image = render(scene)
    assert colour(image, 50, 50) == QColor(0, 255, 0)
    assert image.pixel(10, 10) == 0
    effect.setBackgroundColor(QColor(255, 0, 0))
    assert effect.backgroundColor() == QColor(255, 0, 0)
    assert effect.property("backgroundColor") == QColor(255, 0, 0)
    assert colour(render(scene), 50, 50) == QColor(255, 0, 0)


def test_clip_keeps_only_the_rectangle(app):
    scene, item = scene_with_square()
    effect = easel.GraphicsEffectClip(QRectF(0, 0, 20, 40))
    item.setGraphicsEffect(effect)
    image = render(scene)
    assert colour(image, 35, 50) == QColor(0, 0, 255)
    assert image.pixel(60, 50) == 0
    effect.setProperty("clipRect", QRectF(20, 0, 20, 40))
    assert effect.clipRect() == QRectF(20, 0, 20, 40)
    image = render(scene)
    assert image.pixel(35, 50) == 0
    assert colour(image, 60, 50) == QColor(0, 0, 255)


def red_pixels(image):
    red = QColor(255, 0, 0).rgb()
    return sum(image.pixel(x, y) == red for y in range(image.height())
               for x in range(image.width()))


class SubclassedClip(easel.GraphicsEffectClip):
    """Overrides sourceChanged() and hands on to the effect's own."""

    def __init__(self, rect):
        super().__init__(rect)
        self.changes = 0

    def sourceChanged(self, flags):
        self.changes += 1
        super().sourceChanged(flags)


@pytest.mark.parametrize("make_effect", [
    lambda: easel.GraphicsEffectClip(QRectF(0, 0, 50, 15)),
    lambda: easel.GraphicsEffectClipPathRotated(0, square(QRectF(0, 0, 50, 15)), QPointF(),
                                                QTransform()),
    lambda: SubclassedClip(QRectF(0, 0, 50, 15)),
])
def test_clip_effects_clip_widgets(app, make_effect):
    window = QWidget()
    window.setGeometry(0, 0, 200, 100)
    palette = window.palette()
    palette.setColor(QPalette.ColorRole.Window, QColor(255, 255, 255))
    window.setPalette(palette)
    child = QWidget(window)
    child.setGeometry(10, 10, 110, 30)
    palette = child.palette()
    palette.setColor(QPalette.ColorRole.Window, QColor(255, 0, 0))
    child.setPalette(palette)
    child.setAutoFillBackground(True)
    effect = make_effect()
    child.setGraphicsEffect(effect)
    assert red_pixels(window.grab().toImage()) == 50 * 15
    if isinstance(effect, SubclassedClip):
        assert effect.changes > 0


def test_clip_path_rotated_by_its_angle(app):
    scene, item = scene_with_square()
    path = QPainterPath()
    path.addRect(QRectF(0, 0, 20, 40))  # the left half
    effect = easel.GraphicsEffectClipPathRotated(0, path, QPointF(20, 20), QTransform())
    item.setGraphicsEffect(effect)
    image = render(scene)
    assert colour(image, 35, 50) == QColor(0, 0, 255)
    assert image.pixel(65, 50) == 0
    effect.setAngle(180)  # now the right half
    assert effect.property("angle") == 180
    image = render(scene)
    assert image.pixel(35, 50) == 0
    assert colour(image, 65, 50) == QColor(0, 0, 255)


def test_gradient_noise_changes_colours_but_not_coverage(app):
    scene, item = scene_with_square(QColor(128, 128, 128))
    item.setGraphicsEffect(easel.GraphicsEffectGradientNoise())
    item.setOpacity(0.5)
    image = render(scene)
    assert image.pixel(10, 10) == 0
    inside = {image.pixel(x, y) for x in range(32, 68, 3) for y in range(32, 68, 3)}
    assert len(inside) > 1
    assert render(scene).pixel(50, 50) == image.pixel(50, 50)  # the same pattern every time


def test_shadow_reaches_beyond_the_source(app):
    scene, item = scene_with_square()
    effect = easel.GraphicsEffectShadow()
    assert (effect.distance(), effect.blurRadius()) == (4, 10)
    assert effect.color() == QColor(0, 0, 0, 80)
    effect.setColor(QColor(255, 0, 0, 255))
    effect.setBlurRadius(2)
    effect.setDistance(6)
    assert effect.boundingRectFor(QRectF(0, 0, 10, 10)) == QRectF(-8, -8, 26, 26)
    item.setGraphicsEffect(effect)
    image = render(scene)
    assert colour(image, 50, 50) == QColor(0, 0, 255)  # the source on top
    assert colour(image, 50, 27).red() > 0 and colour(image, 50, 27).alpha() > 0
    assert image.pixel(50, 10) == 0


def test_retained_shadow_draws_as_a_fresh_one(app):
    def shadowed(retained):
        scene, item = scene_with_square()
        effect = easel.GraphicsEffectShadow()
        assert not effect.isShadowRetained()
        effect.setShadowRetained(retained)
        assert effect.isShadowRetained() == retained
        item.setGraphicsEffect(effect)
        render(scene)
        effect.setColor(QColor(255, 0, 0, 200))  # a change after the shadow was kept
        item.update()
        return render(scene), render(scene)

    fresh = shadowed(False)
    for fresh_image, retained_image in zip(fresh, shadowed(True)):
        assert retained_image == fresh_image
    assert colour(fresh[1], 50, 27).red() > 0


@pytest.mark.parametrize("make, name, value", [
    (lambda **kw: easel.GraphicsEffectShadow(**kw), "blurRadius", 4.0),
    (lambda **kw: easel.GraphicsEffectShadow(**kw), "distance", 7.5),
    (lambda **kw: easel.GraphicsEffectShadow(**kw), "color", QColor(255, 0, 0)),
    (lambda **kw: easel.GraphicsEffectShadow(**kw), "shadowRetained", True),
    (lambda **kw: easel.GraphicsEffectBackgroundColor(QColor(0, 0, 255), **kw),
     "backgroundColor", QColor(0, 255, 0)),
    (lambda **kw: easel.GraphicsEffectClip(QRectF(0, 0, 5, 5), **kw), "clipRect",
     QRectF(1, 2, 3, 4)),
    (lambda **kw: easel.GraphicsEffectClipPathRotated(
        0.0, QPainterPath(), QPointF(), QTransform(), **kw), "angle", 30.0),
])
def test_parameters_are_qt_properties(app, make, name, value):
    effect = make(**{name: value})  # PyQt sets a Qt property given as a keyword
    assert effect.property(name) == value
    announced = []
    getattr(effect, name + "Changed").connect(announced.append)
    effect.setProperty(name, value)
    assert announced == []  # the value held: nothing to announce
    other = make()
    effect.setProperty(name, other.property(name))
    assert announced == [other.property(name)]


def test_shadow_blur_animates(app):
    effect = easel.GraphicsEffectShadow()
    animation = QPropertyAnimation(effect, b"blurRadius")
    animation.setStartValue(0.0)
    animation.setEndValue(20.0)
    animation.setDuration(1000)
    animation.start()
    animation.setCurrentTime(250)
    assert effect.blurRadius() == pytest.approx(5.0)
    animation.stop()


def test_effect_kept_alive_by_its_item(app):
    scene, item = scene_with_square()
    effect = easel.GraphicsEffectShadow()
    effect.setColor(QColor(255, 0, 0))
    item.setGraphicsEffect(effect)
    del effect
    gc.collect()
    kept = item.graphicsEffect()
    assert isinstance(kept, easel.GraphicsEffectShadow)
    assert kept.color() == QColor(255, 0, 0)
    assert colour(render(scene), 50, 27).red() > 0


def test_effect_deleted_with_its_item(app):
    scene, item = scene_with_square()
    effect = easel.GraphicsEffectClip(QRectF(0, 0, 10, 10))
    item.setGraphicsEffect(effect)
    scene.removeItem(item)
    sip.delete(item)
    with pytest.raises(RuntimeError):
        effect.clipRect()


def test_effect_owned_by_its_parent(app):
    parent = QObject()
    effect = easel.GraphicsEffectGradientNoise(parent)
    assert effect.parent() is parent
    sip.delete(parent)
    with pytest.raises(RuntimeError):
        effect.isEnabled()


def test_python_subclass_overrides_draw(app):
    class Counting(easel.GraphicsEffectBackgroundColor):
        def __init__(self):
            super().__init__(QColor(0, 255, 0))
            self.draws = 0

        def draw(self, painter):
            self.draws += 1
            super().draw(painter)

    scene, item = scene_with_square(QColor(0, 0, 255, 0))
    effect = Counting()
    item.setGraphicsEffect(effect)
    image = render(scene)
    assert effect.draws == 1
    assert colour(image, 50, 50) == QColor(0, 255, 0)


def test_meta_object_names(app):
    assert easel.GraphicsEffectShadow().metaObject().className() == "GraphicsEffectShadow"
    clip = easel.GraphicsEffectClipPathRotated(0, QPainterPath(), QPointF(), QTransform())
    assert clip.metaObject().className() == "GraphicsEffectClipPathRotated"



@pytest.mark.parametrize("base, arguments", [
    (easel.GraphicsEffectBackgroundColor, (QColor(0, 255, 0),)),
    (easel.GraphicsEffectClip, (QRectF(0, 0, 20, 20),)),
    (easel.GraphicsEffectClipPathRotated,
     (30, square(QRectF(0, 0, 20, 20)), QPointF(), QTransform())),
    (easel.GraphicsEffectGradientNoise, ()),
    (easel.GraphicsEffectShadow, ()),
], ids=lambda value: value.__name__ if isinstance(value, type) else "")
def test_subclass_drawing_without_a_painter_raises(app, monkeypatch, base, arguments):
    """A subclass's draw() that hands the effect's own None in place of Qt's painter."""
    raised = []
    # Raised inside a paint, the error reaches the excepthook; the default one aborts.
    monkeypatch.setattr(sys, "excepthook", lambda kind, error, traceback: raised.append(error))

    class WithoutPainter(base):
        def draw(self, painter):
            super().draw(None)

    scene, item = scene_with_square()
    item.setGraphicsEffect(WithoutPainter(*arguments))
    render(scene)
    assert [type(error) for error in raised] == [TypeError]
