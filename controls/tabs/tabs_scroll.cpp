// The tabs' scroll layout: when the tabs do not fit in the strip, which of
// them are shown in full from the first visible one, whether the current
// tab alone is too long and is shown cut, and what is left for the partial
// tabs (stubs, at least 8 pixels) that stand for the hidden ones. The fit
// is repeated while it moves the first tab; each repeat is bounded, since
// no lengths should be able to keep a repaint from ending.
#include "controls/tabs/tabs_internal.h"

namespace {

constexpr int kStub = 8;
constexpr int kGap = 7;

struct Fit {
  const int* w;
  int n, c;
  int f;
  int i;
  int space, full;
  int cut;
  int leftStub;
};

// One fit pass (steps 4.1 to 4.4).
void fitPass(Fit* s) {
  const int* w = s->w;
  // Each repeat moves f on, or back once per step back; 4n + 8 repeats
  // cover every sequence the lengths allow.
  for (int repeats = 0; repeats < 4 * s->n + 8; repeats++) {
    while (s->f < s->c && w[s->f] > s->space)
      s->f++;
    int i = s->f, k = 0;
    while (i < s->n) {
      if (w[i] <= s->space) {
        s->space -= w[i];
        s->cut = 0;
        k++;
        i++;
        continue;
      }
      if (i - 1 >= s->c) {
        i--;
        break;
      }
      // The current tab is still ahead: give tabs back from the front.
      while (k > 0) {
        s->space += w[s->f];
        if (s->f == 0) {
          s->space -= kStub;
          s->leftStub = 1;
        }
        s->f++;
        k--;
        if (w[i] <= s->space) break;
      }
      if (w[i] > s->space) {
        s->cut = 1;
        break;
      }
      s->space -= w[i];
      s->cut = 0;
      k++;
      i++;
    }
    if (i >= s->n) i = s->n - 1;
    s->i = i;
    if (i < s->c) continue;
    if (s->f > 0 && !s->cut && w[s->f - 1] < s->space - kStub) {
      s->f--;
      s->space = s->full;
      continue;
    }
    return;
  }
}

} // namespace

void voktabsScrollLayout(int L, int buttons, const int* w, int n, int c, int first,
                         VoktabsScroll* out) {
  *out = VoktabsScroll{};
  if (n <= 0) return;
  if (c < 0) c = 0;
  if (c > n - 1) c = n - 1;
  int f = first < 0 ? 0 : first > n - 1 ? n - 1 : first;
  if (c < f) f = c;
  long long total = 0;
  for (int k = 0; k < n; k++)
    total += w[k];
  if (total <= L) {
    out->first = 0;
    out->last = n - 1;
    return;
  }
  out->scrolling = 1;
  Fit s{w, n, c, f, f, L - buttons - kGap, L - buttons - kGap, 0, 0};
  fitPass(&s);
  if (s.f > 0) {
    s.leftStub = 1;
    // The second pass starts again from the room less the stub's 8, and a
    // step back of its first tab starts from there too: starting from the
    // whole room would hand the stub's 8 pixels to the tabs as well.
    s.full -= kStub;
    s.space = s.full;
    fitPass(&s);
  } else {
    s.leftStub = 0;
  }
  int remainder = s.space + (s.leftStub ? kStub : 0);
  int rightStub = 0;
  int last;
  if (s.cut && s.f == s.i) {
    last = s.f;
    s.leftStub = 0;
  } else {
    last = s.i;
    s.cut = 0;
    rightStub = last < n - 1;
    // A right stub needs its 8 pixels: make room by showing one tab less.
    if (rightStub && s.space < kStub) {
      if (s.f == last) {
        s.cut = 1;
        s.leftStub = rightStub = 0;
        remainder += w[s.f];
      } else if (c == last) {
        remainder += w[s.f];
        s.f++;
        s.leftStub = 1;
      } else {
        remainder += w[last];
        last--;
      }
    }
    if (last == n - 1) rightStub = 0;
  }
  if (s.f == 0) s.leftStub = 0;
  out->first = s.f;
  out->last = last;
  out->leftStub = s.leftStub;
  out->rightStub = rightStub;
  out->cut = s.cut;
  out->remainder = remainder;
  if (s.leftStub && rightStub) {
    out->leftLength = (remainder + 1) / 2;
    out->rightLength = remainder / 2;
  } else if (s.leftStub) {
    out->leftLength = remainder;
  } else if (rightStub) {
    out->rightLength = remainder;
  }
}
