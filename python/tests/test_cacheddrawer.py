# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT
"""The drawer with Python draw functions: caching, exceptions, the signal and its lifetime."""
import gc
import sys
import threading
import time
import weakref

import pytest

from qt import (
    PYQT, QColor, QEventLoop, QGraphicsItem, QGraphicsObject, QGraphicsScene, QGraphicsView,
    QImage, QPainter, QRectF, QStyleOptionGraphicsItem, QTimer, QTransform, QWidget, easel, sip)


RED = QColor(255, 0, 0).rgba()
TRANSPARENT = 0


class Recorder:
    """A draw function that fills the area red and records how it was called."""

    def __init__(self):
        self.contexts = []

    def __call__(self, context):
        self.contexts.append(type(context).__name__)
        size = context.boundSize()
        context.painter.fillRect(QRectF(0, 0, size.width(), size.height()), QColor(255, 0, 0))

    @property
    def calls(self):
        return len(self.contexts)


def paint(drawer, image, context_type=easel.DrawContext, scale=1.0, *extra):
    """Paints the drawer over the whole image, through a painter scaled by `scale`."""
    painter = QPainter(image)
    try:
        painter.scale(scale, scale)
        area = QRectF(0, 0, image.width() / scale, image.height() / scale)
        context = context_type(painter, area, painter.deviceTransform(), *extra)
        drawer.paint(context)
    finally:
        painter.end()


def wait(milliseconds):
    loop = QEventLoop()
    QTimer.singleShot(milliseconds, loop.quit)
    loop.exec()


def test_new_drawer(app):
    drawer = easel.CachedDrawer(Recorder())
    assert drawer.cacheType() == easel.CacheType.NoCache
    assert drawer.isValid()
    assert drawer.metaObject().className() == "CachedDrawer"


@pytest.mark.skipif(PYQT != "PyQt6", reason="PyQt6's enumerations")
def test_cache_type_is_a_scoped_enum(app):
    assert easel.CacheType.ImmediateCache.value == 1
    assert [member.name for member in easel.CacheType] == [
        "NoCache", "ImmediateCache", "StaticCache", "AdaptiveCache", "DeferredCache"]
    assert not hasattr(easel, "ImmediateCache")
    drawer = easel.CachedDrawer(Recorder())
    with pytest.raises(TypeError):
        drawer.setCacheType(1)


@pytest.mark.skipif(PYQT != "PyQt5", reason="PyQt5's enumerations")
def test_cache_type_in_pyqt5_style(app):
    assert easel.CacheType.ImmediateCache == easel.ImmediateCache == 1
    drawer = easel.CachedDrawer(Recorder())
    drawer.setCacheType(easel.DeferredCache)
    assert drawer.cacheType() == easel.CacheType.DeferredCache


def test_no_cache_draws_every_paint_onto_the_host(app, image):
    recorder = Recorder()
    drawer = easel.CachedDrawer(recorder)
    paint(drawer, image)
    paint(drawer, image)
    assert recorder.calls == 2
    assert image.pixel(10, 10) == RED
    assert drawer.isValid()


def test_immediate_cache_calls_python_only_when_needed(app, image):
    recorder = Recorder()
    drawer = easel.CachedDrawer(recorder)
    drawer.setCacheType(easel.CacheType.ImmediateCache)

    assert drawer.isStale() and drawer.isValid()
    paint(drawer, image)
    assert recorder.calls == 2  # the cached image, then the bound image
    assert not drawer.isStale() and not drawer.isValid()
    for _ in range(5):
        image.fill(TRANSPARENT)
        paint(drawer, image)
    assert recorder.calls == 2
    assert image.pixel(63, 47) == RED  # copied from the cache, pixel for pixel

    drawer.invalidate()
    paint(drawer, image)
    assert recorder.calls == 3
    paint(drawer, QImage(30, 20, QImage.Format.Format_ARGB32_Premultiplied))  # a new pixel size
    assert recorder.calls == 4


@pytest.mark.parametrize("scale", [1.0, 2.0])
def test_cached_pixels_cover_the_area(app, scale):
    def half(context):
        size = context.boundSize()
        context.painter.fillRect(QRectF(0, 0, size.width() / 2, size.height()), QColor(0, 0, 255))

    drawer = easel.CachedDrawer(half)
    drawer.setCacheType(easel.CacheType.ImmediateCache)
    image = QImage(40, 20, QImage.Format.Format_ARGB32_Premultiplied)
    image.fill(TRANSPARENT)
    paint(drawer, image, easel.DrawContext, scale)
    assert image.pixel(0, 0) == QColor(0, 0, 255).rgba()
    assert image.pixel(19, 19) == QColor(0, 0, 255).rgba()
    assert image.pixel(20, 0) == TRANSPARENT


def test_static_cache_never_calls_again(app, image):
    recorder = Recorder()
    drawer = easel.CachedDrawer(recorder)
    drawer.setCacheType(easel.CacheType.StaticCache)
    paint(drawer, image)
    drawer.invalidate()
    paint(drawer, QImage(30, 20, QImage.Format.Format_ARGB32_Premultiplied))
    assert recorder.calls == 2


@pytest.mark.parametrize(
    "context_type, extra",
    [(easel.DrawContext, ()), (easel.DrawContextSVG, (7,)), (easel.DrawContextText, (None, None))],
)
def test_draw_function_sees_the_hosts_kind_of_context(app, image, context_type, extra):
    seen = []

    def draw(context):
        seen.append(context)
        assert isinstance(context, context_type)
        if context_type is easel.DrawContextSVG:
            assert context.userValue == 7

    drawer = easel.CachedDrawer(draw)
    drawer.setCacheType(easel.CacheType.ImmediateCache)
    paint(drawer, image, context_type, 1.0, *extra)
    assert len(seen) == 2


def test_context_kept_beyond_its_call_raises(app, image):
    kept = []

    def draw(context):
        kept.append((context, context.painter, context.painter.device()))

    drawer = easel.CachedDrawer(draw)
    drawer.setCacheType(easel.CacheType.ImmediateCache)
    paint(drawer, image)
    assert len(kept) == 2
    for context, painter, device in kept:
        for use in (
            lambda: context.painter,
            lambda: context.rect,
            lambda: context.transform,
            lambda: context.boundSize(),
            lambda: context.cacheSize(),
            lambda: context.painterTransform(),
            lambda: setattr(context, "painter", None),
            lambda: drawer.paint(context),
            # The cache image's painter and image die with the call too.
            lambda: painter.fillRect(0, 0, 1, 1, QColor(0, 0, 0)),
            lambda: device.width(),
        ):
            with pytest.raises(RuntimeError):
                use()


def test_hosts_painter_stays_usable_after_a_direct_draw(app, image):
    kept = []
    drawer = easel.CachedDrawer(lambda context: kept.append(context.painter))
    painter = QPainter(image)
    context = easel.DrawContext(painter, QRectF(0, 0, 10, 10), QTransform())
    drawer.paint(context)
    assert kept == [painter]
    painter.fillRect(0, 0, 1, 1, QColor(255, 0, 0))  # still the host's painter
    painter.end()
    assert image.pixel(0, 0) == RED


class DrawError(Exception):
    pass


@pytest.mark.parametrize(
    "cache_type", [easel.CacheType.NoCache, easel.CacheType.ImmediateCache,
                   easel.CacheType.AdaptiveCache])
def test_exception_reaches_the_caller_and_the_drawer_stays_usable(app, image, cache_type):
    failing = [True]
    error = DrawError("from the draw function")

    def draw(context):
        if failing[0]:
            raise error
        context.painter.fillRect(QRectF(0, 0, 64, 48), QColor(255, 0, 0))

    drawer = easel.CachedDrawer(draw)
    drawer.setCacheType(cache_type)
    painter = QPainter(image)
    transform_before = painter.transform()
    context = easel.DrawContext(painter, QRectF(0, 0, 64, 48), QTransform())
    with pytest.raises(DrawError) as raised:
        drawer.paint(context)
    assert raised.value is error
    assert raised.traceback[-1].name == "draw"
    assert context.painter is painter
    assert painter.transform() == transform_before

    failing[0] = False
    drawer.invalidate()
    drawer.paint(context)
    drawer.paint(context)
    painter.end()
    assert image.pixel(30, 30) == RED


@pytest.mark.parametrize("function", [42, "draw", None])
def test_draw_function_must_be_callable(app, function):
    # None too: a drawer without a draw function could only fail later, at some paint.
    with pytest.raises(TypeError):
        easel.CachedDrawer(function)


def test_paint_without_a_context_raises(app, image):
    recorder = Recorder()
    drawer = easel.CachedDrawer(recorder)
    drawer.setCacheType(easel.CacheType.ImmediateCache)
    with pytest.raises(TypeError):
        drawer.paint(None)
    paint(drawer, image)  # still a fresh drawer's first paint
    assert recorder.calls == 2
    assert image.pixel(10, 10) == RED


def test_drawer_keeps_its_draw_function_alive(app, image):
    recorder = Recorder()
    drawer = easel.CachedDrawer(lambda context: recorder(context))
    gc.collect()
    paint(drawer, image)
    assert recorder.calls == 1


def test_draw_function_released_with_the_drawer(app):
    class Function:
        def __call__(self, context):
            pass

    function = Function()
    alive = weakref.ref(function)
    drawer = easel.CachedDrawer(function)
    del function
    gc.collect()
    assert alive() is not None
    del drawer
    gc.collect()
    assert alive() is None


def test_nested_paint_of_another_drawer(app, image):
    inner_recorder = Recorder()
    inner = easel.CachedDrawer(inner_recorder)
    inner.setCacheType(easel.CacheType.ImmediateCache)

    def outer_draw(context):
        inner.paint(easel.DrawContextSVG(context.painter, QRectF(0, 0, 16, 16), QTransform(), 3))
        assert context.boundSize().width() == 64  # still the outer context

    outer = easel.CachedDrawer(outer_draw)
    outer.setCacheType(easel.CacheType.ImmediateCache)
    paint(outer, image)
    assert inner_recorder.contexts == ["DrawContextSVG", "DrawContextSVG"]
    assert image.pixel(5, 5) == RED
    assert image.pixel(40, 40) == TRANSPARENT


def test_context_built_from_temporaries_stays_valid(app, image):
    painter = QPainter(image)
    context = easel.DrawContext(painter, QRectF(0, 0, 10.9, 20.2), QTransform.fromScale(2, 2))
    del painter
    gc.collect()
    assert context.rect == QRectF(0, 0, 10.9, 20.2)
    assert context.transform == QTransform.fromScale(2, 2)
    assert (context.boundSize().width(), context.boundSize().height()) == (10, 20)
    assert (context.cacheSize().width(), context.cacheSize().height()) == (22, 40)
    assert context.painterTransform() == QTransform.fromScale(2, 2)
    assert context.painter.isActive()  # kept alive by the context
    context.painter.end()


@pytest.mark.parametrize("value", [2**31, -2**31 - 1, 2**40, -2**40, 2**64])
def test_user_value_beyond_int_raises(app, value):
    context = easel.DrawContextSVG(None, QRectF(0, 0, 8, 8), QTransform(), 7)
    with pytest.raises(OverflowError):
        context.userValue = value
    assert context.userValue == 7
    with pytest.raises(OverflowError):
        easel.DrawContextSVG(None, QRectF(0, 0, 8, 8), QTransform(), value)


@pytest.mark.parametrize("value", [2**31 - 1, -2**31, 0, True])
def test_user_value_within_int_is_kept(app, value):
    context = easel.DrawContextSVG(None, QRectF(0, 0, 8, 8), QTransform(), 7)
    context.userValue = value
    assert context.userValue == value


def test_text_context_forgets_a_deleted_widget(app, image):
    widget = QWidget()
    option = QStyleOptionGraphicsItem()
    painter = QPainter(image)
    context = easel.DrawContextText(painter, QRectF(0, 0, 8, 8), QTransform(), option, widget)
    seen = []
    drawer = easel.CachedDrawer(lambda inner: seen.append((inner.option, inner.widget)))
    drawer.paint(context)
    assert seen == [(option, widget)]
    del option
    gc.collect()
    assert isinstance(context.option, QStyleOptionGraphicsItem)  # kept by the context
    sip.delete(widget)
    assert context.widget is None
    drawer.paint(context)
    assert seen[-1][1] is None
    painter.end()


def test_deferred_cache_emits_paint_needed(app, image):
    recorder = Recorder()
    drawer = easel.CachedDrawer(recorder)
    drawer.setCacheType(easel.CacheType.DeferredCache)
    emitted = []
    drawer.paintNeeded.connect(lambda: emitted.append(drawer.isValid()))
    paint(drawer, image)
    assert recorder.calls == 2
    larger = QImage(128, 96, QImage.Format.Format_ARGB32_Premultiplied)
    larger.fill(TRANSPARENT)
    paint(drawer, larger)
    assert recorder.calls == 2  # stretched meanwhile
    assert larger.pixel(120, 90) == RED
    wait(350)
    assert emitted == [True]
    paint(drawer, larger)
    assert recorder.calls == 4


def test_drawer_deleted_with_a_pending_timer(app, image):
    drawer = easel.CachedDrawer(Recorder())
    drawer.setCacheType(easel.CacheType.DeferredCache)
    emitted = []
    drawer.paintNeeded.connect(lambda: emitted.append(True))
    paint(drawer, image)  # starts the 200 ms timer
    sip.delete(drawer)
    wait(350)
    assert emitted == []
    with pytest.raises(RuntimeError):
        drawer.isValid()


def test_drawer_dropped_by_python_with_a_pending_timer(app, image):
    emitted = []
    drawer = easel.CachedDrawer(Recorder())
    drawer.setCacheType(easel.CacheType.DeferredCache)
    drawer.paintNeeded.connect(lambda: emitted.append(True))
    paint(drawer, image)
    del drawer
    gc.collect()
    wait(350)
    assert emitted == []


def test_paint_releases_the_gil(app, image):
    """Another Python thread runs while a cache hit copies its image, and only then.

    With a switch interval far longer than the test, the main thread gives up the GIL only
    where C++ releases it, so the other thread counts only during such calls.
    """
    drawer = easel.CachedDrawer(Recorder())
    drawer.setCacheType(easel.CacheType.ImmediateCache)
    painter = QPainter(image)
    context = easel.DrawContext(painter, QRectF(0, 0, 64, 48), QTransform())
    drawer.paint(context)

    stop = threading.Event()
    ticks = [0]

    def count():
        while not stop.is_set():
            ticks[0] += 1
            time.sleep(0)  # hands the GIL back at once

    def ticks_during(call):
        before = ticks[0]
        end = time.perf_counter() + 0.1
        while time.perf_counter() < end:
            call()
        return ticks[0] - before

    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    thread = threading.Thread(target=count)
    thread.start()
    try:
        holding = ticks_during(context.boundSize)
        releasing = ticks_during(lambda: drawer.paint(context))
    finally:
        stop.set()
        thread.join()
        sys.setswitchinterval(interval)
        painter.end()
    assert holding == 0
    assert releasing > 0


def test_apply_common_dpi(app):
    image = QImage(4, 4, QImage.Format.Format_ARGB32_Premultiplied)
    easel.applyCommonDPI(image)
    assert (image.dotsPerMeterX(), image.dotsPerMeterY()) == (3780, 3780)


def test_drawer_of_an_object_drawing_with_its_own_method_is_collected(app, image):
    class Owner:
        def __init__(self):
            self.drawer = easel.CachedDrawer(self.draw)
            self.drawer.setCacheType(easel.CacheType.ImmediateCache)
            self.calls = 0

        def draw(self, context):
            self.calls += 1

    owner = Owner()
    paint(owner.drawer, image)
    assert owner.calls == 2
    alive = weakref.ref(owner)
    del owner
    gc.collect()
    assert alive() is None


def repainted_item(base, connect):
    """An item of class base that draws through a deferred drawer whose paintNeeded repaints
    it, connected to its update() method or to a lambda that calls it."""

    class Item(base):
        def __init__(self):
            super().__init__()
            self.paints = 0
            self.drawer = easel.CachedDrawer(self.draw_content)
            self.drawer.setCacheType(easel.CacheType.DeferredCache)
            if connect == "method":
                self.drawer.paintNeeded.connect(self.update)
            else:
                self.drawer.paintNeeded.connect(lambda: self.update())

        def boundingRect(self):
            return QRectF(0, 0, 40, 30)

        def paint(self, painter, option, widget=None):
            self.paints += 1
            self.drawer.paintItem(painter, self.boundingRect(), option, widget)

        def draw_content(self, context):
            context.painter.fillRect(context.rect, QColor(255, 0, 0))

    return Item()


def painted_until(view, item, paints):
    """Repaints the view until the item has been painted that often (a new window is shown
    asynchronously)."""
    deadline = time.monotonic() + 5
    while item.paints < paints and time.monotonic() < deadline:
        view.viewport().repaint()
        wait(5)
    assert item.paints >= paints


@pytest.fixture
def zooming_view(app):
    scene = QGraphicsScene(0, 0, 100, 100)
    view = QGraphicsView(scene)
    view.resize(200, 200)
    view.show()
    yield scene, view
    view.close()
    sip.delete(view)
    sip.delete(scene)


@pytest.mark.parametrize("base", [QGraphicsItem, QGraphicsObject])
@pytest.mark.parametrize("connect", ["method", "lambda"])
@pytest.mark.parametrize("deletion", ["removed and dropped", "sip.delete"])
def test_item_repainted_by_its_drawers_signal_is_collected(
        zooming_view, monkeypatch, base, connect, deletion):
    """The item, its drawer and their connection form a cycle that only the collector sees.

    Left uncollected, the drawer's timer, started by the zoom, would call update() on an item
    that C++ has deleted, 200 ms later.
    """
    raised = []
    # An exception in a slot would otherwise abort the whole run.
    monkeypatch.setattr(sys, "excepthook", lambda kind, error, traceback: raised.append(error))
    scene, view = zooming_view
    item = repainted_item(base, connect)
    scene.addItem(item)
    painted_until(view, item, 1)
    view.scale(1.5, 1.5)
    painted_until(view, item, 2)  # the zoom: the drawer's timer runs
    item_alive, drawer_alive = weakref.ref(item), weakref.ref(item.drawer)

    if deletion == "sip.delete":
        sip.delete(item)
    else:
        scene.removeItem(item)
    del item
    gc.collect()
    leaked_drawer = drawer_alive()
    if leaked_drawer is not None:
        # Cancels its timer, so that a leak fails here instead of aborting a later test.
        leaked_drawer.setCacheType(easel.CacheType.NoCache)
        del leaked_drawer
    wait(350)
    assert raised == []
    assert item_alive() is None
    assert drawer_alive() is None



def test_text_context_widget_names_the_view(app, image):
    """Two widgets painted through one image are two views when their contexts name them.

    Under AdaptiveCache a view whose size keeps changing draws directly; two still views at two
    zooms, told apart by their widgets, settle and copy their own images.
    """
    recorder = Recorder()
    drawer = easel.CachedDrawer(recorder)
    drawer.setCacheType(easel.CacheType.AdaptiveCache)
    widgets = {1.0: QWidget(), 2.0: QWidget()}

    def paint_both():
        for scale, widget in widgets.items():
            painter = QPainter(image)
            try:
                painter.scale(scale, scale)
                area = QRectF(0, 0, 30, 20)
                context = easel.DrawContextText(
                    painter, area, painter.deviceTransform(), None, widget)
                drawer.paint(context)
            finally:
                painter.end()

    for _ in range(4):
        paint_both()
    settled = recorder.calls
    for _ in range(3):
        paint_both()
    assert recorder.calls == settled
