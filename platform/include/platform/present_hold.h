// Drawing that a thread does outside its paints (a control scrolling or
// redrawing itself on an event) is otherwise put on the screen one request
// per drawing call. Held, it is gathered per window and put once when the
// outermost hold ends, as the paints of a queue are.
#pragma once

// Starts holding; returns whether the calling thread already held (inside a
// paint or an outer hold), to be handed back to bvPresentsRelease.
bool bvPresentsHold();
// Ends a hold: puts what was held unless the hold was already on before.
void bvPresentsRelease(bool wasHeld);

// The two in a scope.
class BvPresentHold {
public:
  BvPresentHold() : was_(bvPresentsHold()) {}
  ~BvPresentHold() { bvPresentsRelease(was_); }
  BvPresentHold(const BvPresentHold&) = delete;
  BvPresentHold& operator=(const BvPresentHold&) = delete;

private:
  bool was_;
};
