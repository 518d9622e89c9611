// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

// The module header that SIP generates (sipAPIeasel.h, or the PyQt5 module's); it includes
// Python.h first, as Python requires.
#include EASEL_SIP_API_HEADER

#include "pythondrawfunction.h"
#include "pythondrawcontext.h"

#include <QPaintDevice>
#include <QPainter>

#include <string>

namespace EaselPython {
namespace {

class GilLock
{
public:
    GilLock() : m_state(PyGILState_Ensure()) { }
    ~GilLock() { PyGILState_Release(m_state); }
    GilLock(const GilLock &) = delete;
    GilLock &operator=(const GilLock &) = delete;

private:
    PyGILState_STATE m_state;
};

// Drops a reference from any thread, GIL held or not; after the interpreter has gone the
// object is left alone.
void releaseReference(PyObject *object)
{
    if (!object || !Py_IsInitialized())
        return;
    GilLock gil;
    Py_DECREF(object);
}

// The paint in progress on this thread, so that the draw function can show the callable the
// kind of context its host built: the host's own Python context (DrawContext, DrawContextSVG,
// DrawContextText), or the DrawContextText of CachedDrawer::paintItem(). Nested paints (a draw
// function painting another drawer) stack up.
struct PaintInProgress
{
    PythonDrawContext *host;
    bool item;
};
thread_local PaintInProgress t_paint = {nullptr, false};

class PaintScope
{
public:
    PaintScope(PythonDrawContext *host, bool item) : m_previous(t_paint) { t_paint = {host, item}; }
    ~PaintScope() { t_paint = m_previous; }
    PaintScope(const PaintScope &) = delete;
    PaintScope &operator=(const PaintScope &) = delete;

private:
    PaintInProgress m_previous;
};

std::unique_ptr<PythonDrawContext> contextFor(DrawContext *record)
{
    if (t_paint.host && t_paint.host->refersTo(record))
        return t_paint.host->borrow(record);
    if (t_paint.item)
        return PythonDrawContextText::borrowItem(static_cast<DrawContextText *>(record));
    return PythonDrawContext::borrowPlain(record);
}

// Runs paint (the library's paint or paintItem) with the GIL released, and turns what it
// throws back into a Python error. Returns false with the error set.
template<typename Paint> bool paintWithoutGil(Paint &&paint)
{
    std::unique_ptr<PythonError> raised;
    std::string failure;
    bool failed = false;

    // The library calls no Python of its own; the draw function takes the GIL back.
    Py_BEGIN_ALLOW_THREADS
    try {
        paint();
    } catch (const PythonError &error) {
        raised = std::make_unique<PythonError>(error);
    } catch (const std::exception &error) {
        failed = true;
        failure = error.what();
    } catch (...) {
        failed = true;
        failure = "unknown C++ exception";
    }
    Py_END_ALLOW_THREADS

        if (raised)
    {
        raised->restore();
        return false;
    }
    if (failed) {
        PyErr_Format(PyExc_RuntimeError, "CachedDrawer failed to paint: %s", failure.c_str());
        return false;
    }
    return true;
}

const sipTypeDef *sipTypeOf(const PythonDrawContext *context)
{
    if (dynamic_cast<const PythonDrawContextSVG *>(context))
        return sipType_PythonDrawContextSVG;
    if (dynamic_cast<const PythonDrawContextText *>(context))
        return sipType_PythonDrawContextText;
    return sipType_PythonDrawContext;
}

// Marks the Python wrapper of a C++ object that is about to die, if one was made, as deleted,
// so that using it raises instead of touching freed memory.
void forgetWrapper(void *object, const sipTypeDef *type)
{
    PyObject *wrapper = object ? sipGetPyObject(object, type) : nullptr;
    if (!wrapper)
        return;
    static PyObject *setDeleted = [] {
        PyObject *module = PyImport_ImportModule(_SIP_MODULE_FQ_NAME);
        PyObject *function = module ? PyObject_GetAttrString(module, "setdeleted") : nullptr;
        Py_XDECREF(module);
        return function;
    }();
    PyObject *result
        = setDeleted ? PyObject_CallFunctionObjArgs(setDeleted, wrapper, nullptr) : nullptr;
    if (result)
        Py_DECREF(result);
    else
        PyErr_Clear();
}

class PythonCallable
{
public:
    explicit PythonCallable(std::shared_ptr<CallableSlot> slot) : m_slot(std::move(slot)) { }

    void operator()(DrawContext *record) const
    {
        GilLock gil;
        // Only the cycle collector empties a slot, when it is about to delete the drawer.
        PyObject *callable = m_slot->callable();
        if (!callable) {
            PyErr_SetString(PyExc_RuntimeError, "the draw function has been cleared");
            throw PythonError::fetch();
        }

        std::unique_ptr<PythonDrawContext> context = contextFor(record);
        PythonDrawContext *view = context.get();

        // The painter and device of a cached image die after this call; wrappers that Python
        // makes for them now must not outlive it.
        QPainter *painter = record->painter;
        QPaintDevice *device = painter ? painter->device() : nullptr;
        const bool painterWrapped = painter && sipGetPyObject(painter, sipType_QPainter);
        static const sipTypeDef *const paintDeviceType = sipFindType("QPaintDevice");
        const bool deviceWrapped = device && sipGetPyObject(device, paintDeviceType);

        PyObject *argument = sipConvertFromNewType(context.release(), sipTypeOf(view), nullptr);
        if (!argument)
            throw PythonError::fetch();
        Py_INCREF(callable); // the callable may drop the drawer's own reference
        PyObject *result = PyObject_CallFunctionObjArgs(callable, argument, nullptr);
        Py_DECREF(callable);
        std::unique_ptr<PythonError> raised;
        if (!result)
            raised = std::make_unique<PythonError>(PythonError::fetch());
        Py_XDECREF(result);

        view->expire();
        Py_DECREF(argument);
        if (!painterWrapped)
            forgetWrapper(painter, sipType_QPainter);
        if (!deviceWrapped)
            forgetWrapper(device, paintDeviceType);

        if (raised)
            throw *raised;
    }

private:
    std::shared_ptr<CallableSlot> m_slot;
};

} // namespace

struct PythonError::State
{
    PyObject *type = nullptr;
    PyObject *value = nullptr;
    PyObject *traceback = nullptr;

    ~State()
    {
        releaseReference(type);
        releaseReference(value);
        releaseReference(traceback);
    }
};

PythonError PythonError::fetch()
{
    PythonError error;
    error.m_state = std::make_shared<State>();
    PyErr_Fetch(&error.m_state->type, &error.m_state->value, &error.m_state->traceback);
    if (!error.m_state->type) {
        // Python failed without saying why; still report a failure rather than none.
        error.m_state->type = PyExc_RuntimeError;
        Py_INCREF(PyExc_RuntimeError);
    }
    return error;
}

void PythonError::restore() const
{
    if (!m_state || !m_state->type) {
        PyErr_SetString(PyExc_RuntimeError, "the draw function failed");
        return;
    }
    // PyErr_Restore takes over the references.
    PyErr_Restore(m_state->type, m_state->value, m_state->traceback);
    m_state->type = m_state->value = m_state->traceback = nullptr;
}

CallableSlot::CallableSlot(PyObject *callable) : m_callable(callable)
{
    Py_XINCREF(callable);
}

CallableSlot::~CallableSlot()
{
    releaseReference(m_callable);
}

int CallableSlot::traverse(visitproc visit, void *arg) const
{
    Py_VISIT(m_callable);
    return 0;
}

void CallableSlot::clear()
{
    PyObject *callable = m_callable;
    m_callable = nullptr;
    Py_XDECREF(callable);
}

DrawFunction makeDrawFunction(const std::shared_ptr<CallableSlot> &slot)
{
    return PythonCallable(slot);
}

namespace {
const sipClassTypeDef *qobjectType()
{
    return reinterpret_cast<const sipClassTypeDef *>(sipType_QObject);
}
} // namespace

int traverseConnectedSlots(const QObject *object, visitproc visit, void *argument)
{
    const sipTraverseFunc traverse = qobjectType()->ctd_traverse;
    // PyQt's code takes a plain pointer, as all collector code does, and only reads through it.
    return traverse ? traverse(const_cast<QObject *>(object), visit, argument) : 0;
}

int clearConnectedSlots(QObject *object)
{
    const sipClearFunc clear = qobjectType()->ctd_clear;
    return clear ? clear(object) : 0;
}

bool paint(CachedDrawer *drawer, PythonDrawContext *context)
{
    DrawContext *record = context->record();
    if (!record)
        return false;
    const PaintScope scope(context, false);
    // A text context's widget names the view, as in C++, where the overload picks it.
    if (dynamic_cast<PythonDrawContextText *>(context))
        return paintWithoutGil([&] { drawer->paint(static_cast<DrawContextText *>(record)); });
    return paintWithoutGil([&] { drawer->paint(record); });
}

bool paintItem(CachedDrawer *drawer, QPainter *painter, const QRectF &area,
    const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    const PaintScope scope(nullptr, true);
    return paintWithoutGil([&] { drawer->paintItem(painter, area, option, widget); });
}

} // namespace EaselPython
