// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_PYTHON_PYTHONDRAWFUNCTION_H
#define EASEL_PYTHON_PYTHONDRAWFUNCTION_H

#include <easel/cacheddrawer.h>

#include <memory>

#ifndef PyObject_HEAD
struct _object;
typedef _object PyObject;
#endif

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

// Wraps callable (GIL held); None gives an empty function. The function keeps a reference to it.
DrawFunction makeDrawFunction(PyObject *callable);

// Runs drawer->paint() for context with the GIL released. Returns false with a Python error set
// when the context has expired, the draw function raised or the library threw.
bool paint(CachedDrawer *drawer, PythonDrawContext *context);

} // namespace EaselPython

// The drawer as Python builds it: from any callable.
class PythonCachedDrawer : public CachedDrawer
{
public:
    explicit PythonCachedDrawer(PyObject *drawFunction)
        : CachedDrawer(EaselPython::makeDrawFunction(drawFunction))
    {
    }
};

#endif // EASEL_PYTHON_PYTHONDRAWFUNCTION_H
