// The mark's extent and its lines.
#include "display/marks.h"

// The mark is a run of slots on a circular ring, so first may be numerically greater than last and
// distances are taken modulo kRingSlots. BeginDrag sets the anchor, ExtendMark orders it and the
// pointer's slot by age, and ForgetMarkedLine shortens the run from its oldest end.
bool SlotMarked(const DisplayMarks &m, uint32_t s) {
    if (!m.shown)
        return false;
    uint32_t from = (s + kRingSlots - m.first) % kRingSlots;
    return from < MarkedSlots(m);
}

uint32_t MarkedSlots(const DisplayMarks &m) {
    // With first at kRingSlots - 2 and last at 1 this gives 4.
    return (m.last + kRingSlots - m.first) % kRingSlots + 1;
}

void BeginDrag(DisplayMarks *m, uint32_t s) {
    m->shown = 1;
    m->dragging = 1;
    m->anchor = m->first = m->last = s;
}

void NoteDragY(DisplayMarks *m, int32_t y) {
    m->lastPointerY = y;
}

void EndDrag(DisplayMarks *m) {
    m->dragging = 0;
}

void ExtendMark(DisplayMarks *m, const Scrollback &ring, uint32_t s) {
    uint32_t age = ring.age(s), anchorAge = ring.age(m->anchor);
    if (age > anchorAge) {
        m->first = s;
        m->last = m->anchor;
    } else if (age < anchorAge) {
        m->first = m->anchor;
        m->last = s;
    } else {
        m->first = m->last = m->anchor;
    }
}

// A mark runs from its oldest line, and the ring overwrites its oldest line first.
void ForgetMarkedLine(DisplayMarks *m, uint32_t s) {
    if (!SlotMarked(*m, s))
        return;
    if (s == m->first && s != m->last) {
        m->first = SlotAfter(s);
        // The anchor moves along, so a running drag keeps extending from a line still in the mark.
        if (m->anchor == s)
            m->anchor = m->first;
        return;
    }
    m->first = m->last = 0;
    m->shown = 0;
}

void Unmark(DisplayMarks *m) {
    m->first = m->last = 0;
    m->shown = 0;
}

void EraseMarks(DisplayMarks *m) {
    Unmark(m);
    m->anchor = 0;
}
