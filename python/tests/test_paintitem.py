# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The drawer's conveniences: painting an item in one call, releasing images, the budget."""
import pytest

from qt import (
    QColor, QGraphicsItem, QGraphicsScene, QImage, QPainter, QRectF, QStyle, easel)


class Item(QGraphicsItem):
    """Paints through its drawer with paintItem(), the way the README's item does."""

    def __init__(self, area=QRectF(10, 10, 40, 30)):
        super().__init__()
        self.area = area
        self.contexts = []
        self.drawer = easel.CachedDrawer(self.draw_content)
        self.drawer.setCacheType(easel.CacheType.ImmediateCache)

    def boundingRect(self):
        return self.area

    def paint(self, painter, option, widget=None):
        self.drawer.paintItem(painter, self.boundingRect(), option, widget)

    def draw_content(self, context):
        option = context.option
        selected = bool(option and option.state & QStyle.StateFlag.State_Selected)
        self.contexts.append((type(context).__name__, context.rect, selected))
        context.painter.fillRect(context.rect, QColor(255, 0, 0))


def render(scene, size=(60, 50)):
    image = QImage(*size, QImage.Format.Format_ARGB32_Premultiplied)
    image.fill(0)
    painter = QPainter(image)
    scene.render(painter, QRectF(0, 0, *size), QRectF(0, 0, *size))
    painter.end()
    return image


@pytest.fixture
def scene_and_item(app):
    scene = QGraphicsScene(0, 0, 60, 50)
    item = Item()
    item.setFlag(QGraphicsItem.GraphicsItemFlag.ItemIsSelectable)
    scene.addItem(item)
    yield scene, item
    easel.CachedDrawer.setImageBudget(0)


def test_paint_item_draws_the_area_from_its_cache(scene_and_item):
    scene, item = scene_and_item
    image = render(scene)
    # The draw function sees a text context from (0, 0) at the area's size.
    assert item.contexts == [("DrawContextText", QRectF(0, 0, 40, 30), False)] * 2
    assert image.pixel(10, 10) == QColor(255, 0, 0).rgba()
    assert image.pixel(49, 39) == QColor(255, 0, 0).rgba()
    assert image.pixel(50, 40) == 0
    render(scene)
    assert len(item.contexts) == 2


def test_paint_item_redraws_on_a_selection_change(scene_and_item):
    scene, item = scene_and_item
    render(scene)
    item.setSelected(True)
    render(scene)
    assert item.contexts[-1][2] is True
    assert len(item.contexts) == 3


def test_paint_item_passes_exceptions(app):
    class Failing(Item):
        def draw_content(self, context):
            raise KeyError("drawn")

    item = Failing()
    image = QImage(60, 50, QImage.Format.Format_ARGB32_Premultiplied)
    painter = QPainter(image)
    with pytest.raises(KeyError):
        item.drawer.paintItem(painter, item.area, None, None)
    assert painter.transform().isIdentity()
    painter.end()


def test_release_images_rebuilds_at_the_next_paint(scene_and_item):
    scene, item = scene_and_item
    render(scene)
    item.drawer.releaseImages()
    render(scene)
    assert len(item.contexts) == 4


def test_image_budget_releases_the_least_recently_painted(app):
    first, second = Item(), Item()
    image = QImage(60, 50, QImage.Format.Format_ARGB32_Premultiplied)
    painter = QPainter(image)
    easel.CachedDrawer.setImageBudget(1)
    try:
        assert easel.CachedDrawer.imageBudget() == 1
        first.drawer.paintItem(painter, first.area, None)
        second.drawer.paintItem(painter, second.area, None)
        first.drawer.paintItem(painter, first.area, None)
        # Its image was released for the second's and drawn again; under a budget the drawer
        # makes no bound image, which ImmediateCache would not show.
        assert len(first.contexts) == 2
    finally:
        easel.CachedDrawer.setImageBudget(0)
        painter.end()
    assert easel.CachedDrawer.imageBudget() == 0


def test_paint_item_without_a_painter_draws_nothing(app):
    item = Item()
    item.drawer.paintItem(None, item.area, None)
    item.drawer.paintItem(None, item.area, None, None)
    assert item.contexts == []
