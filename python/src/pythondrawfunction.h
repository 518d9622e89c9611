// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_PYTHON_PYTHONDRAWFUNCTION_H
#define EASEL_PYTHON_PYTHONDRAWFUNCTION_H

// Python.h comes first, as Python requires.
#include <Python.h>

#include <easel/cacheddrawer.h>

#include <memory>

class PythonDrawContext;

/*
 * How a Python callable becomes the drawer's draw function, and how a paint called from Python
 * runs.
 *
 * The drawer's paint runs without the GIL; the draw function takes it back for as long as the
 * Python callable runs. An exception raised there travels through the library's paint as a
 * PythonError, which the library lets pass unchanged, and is raised again in the caller of
 * paint.
 */
namespace EaselPython {

// A Python exception on its way through C++ code. Holds its own references; copies share them.
class PythonError
{
public:
    // Takes the error that is set (GIL held).
    static PythonError fetch();
    // Sets the error again in Python (GIL held). Only the first restore gives it back.
    void restore() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Holds the reference to the Python callable that a draw function calls, where Python's cycle
// collector can see it: a drawer kept by the object whose method draws is a cycle that only
// the collector can break.
class CallableSlot
{
public:
    explicit CallableSlot(PyObject *callable); // GIL held; takes a new reference
    ~CallableSlot(); // takes the GIL itself
    CallableSlot(const CallableSlot &) = delete;
    CallableSlot &operator=(const CallableSlot &) = delete;

    PyObject *callable() const { return m_callable; }
    int traverse(visitproc visit, void *argument) const;
    void clear(); // GIL held

private:
    PyObject *m_callable;
};

// A function that calls slot's callable.
DrawFunction makeDrawFunction(const std::shared_ptr<CallableSlot> &slot);

// PyQt's own collector code for a QObject: the Python slots connected to its signals, which may
// refer back to whatever holds the object. A class with collector code of its own replaces its
// base class's, so the drawer calls these itself.
int traverseConnectedSlots(const QObject *object, visitproc visit, void *argument);
int clearConnectedSlots(QObject *object); // GIL held

// Runs drawer->paint() for context with the GIL released. Returns false with a Python error set
// when the context has expired, the draw function raised or the library threw.
bool paint(CachedDrawer *drawer, PythonDrawContext *context);
// Runs drawer->paintItem() the same way; the draw function receives a DrawContextText.
bool paintItem(CachedDrawer *drawer, QPainter *painter, const QRectF &area,
    const QStyleOptionGraphicsItem *option, QWidget *widget);

} // namespace EaselPython

// The drawer as Python builds it, from any callable (the bindings refuse None, so the draw
// function is never empty).
class PythonCachedDrawer : public CachedDrawer
{
public:
    explicit PythonCachedDrawer(PyObject *drawFunction)
        : PythonCachedDrawer(std::make_shared<EaselPython::CallableSlot>(drawFunction))
    { }

    // Python's cycle collector: what the drawer refers to (its draw function and the slots
    // connected to paintNeeded), and dropping it.
    int traverse(visitproc visit, void *argument) const
    {
        if (const int result = m_slot->traverse(visit, argument))
            return result;
        return EaselPython::traverseConnectedSlots(this, visit, argument);
    }
    int clear()
    {
        m_slot->clear();
        return EaselPython::clearConnectedSlots(this);
    }

private:
    explicit PythonCachedDrawer(const std::shared_ptr<EaselPython::CallableSlot> &slot)
        : CachedDrawer(EaselPython::makeDrawFunction(slot)), m_slot(slot)
    { }

    std::shared_ptr<EaselPython::CallableSlot> m_slot;
};

#endif // EASEL_PYTHON_PYTHONDRAWFUNCTION_H
