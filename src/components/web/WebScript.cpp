/*
 * Builds the JavaScript that lets the program read, select, search, mark and edit the document
 * shown in a web page through one object, window.__qvWeb. Inside the page, walk visits the body's
 * nodes and Counter turns them into text positions; pointsAt and positionOf convert between these
 * and document points, and setSelection and selRange build on them. Searching uses a second index,
 * the joined and case-folded text of textMap. The C++ part computes the case table from CaseKey,
 * puts it into the script in place of a token and keeps the finished text for later calls.
 */
#include "components/web/WebScript.h"

#include "platform/WordCase.h"

namespace {

// The raw string passes backslash escapes on untouched, so the script engine reads them, not C++;
// its closing delimiter must not occur in the script. The flag tested at the top is set as the
// last step: a second run returns early and keeps the page's state, while a run that throws leaves
// the flag unset. Positions, for two paragraphs "ab" and "c": a is 1, b is 2, the boundary 3 and c
// 4, so position 2 ends the first line and 3 starts the second. A boundary with no text after it
// adds nothing. Outside preformatted text, two blanks between letters count once.
const char *const Library = R"JS(
(function () {
'use strict';
if (window.__qvWebReady) return;

// Block elements: a boundary between two of them counts as one position.
const BLOCKS = new Set(['ADDRESS', 'ARTICLE', 'ASIDE', 'BLOCKQUOTE', 'CAPTION', 'CENTER', 'DD', 'DIR', 'DIV',
  'DL', 'DT', 'FIELDSET', 'FIGCAPTION', 'FIGURE', 'FOOTER', 'FORM', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HEADER',
  'HR', 'LEGEND', 'LI', 'LISTING', 'MAIN', 'MENU', 'NAV', 'OL', 'P', 'PLAINTEXT', 'PRE', 'SECTION', 'TABLE',
  'TBODY', 'TD', 'TFOOT', 'TH', 'THEAD', 'TR', 'UL', 'XMP']);
// Elements whose content is no text of the document.
const SKIPPED = new Set(['SCRIPT', 'STYLE', 'HEAD', 'TITLE', 'NOSCRIPT', 'TEMPLATE', 'IFRAME', 'OBJECT', 'EMBED',
  'SELECT', 'TEXTAREA']);
const PREFORMATTED = 'pre,listing,xmp,plaintext';

function isPre(textNode) {
  const p = textNode.parentElement;
  return !!(p && p.closest(PREFORMATTED));
}

// Visits the content of root in document order: ('enter', node) for every
// node, then ('text', node), ('br', node) or ('open', element) for a block;
// ('leave', element) after an element's content, then ('close', element) for
// a block. A visit that returns true ends the walk (the walk returns true).
function walk(root, visit) {
  function leave(el) {
    if (visit('leave', el)) return true;
    return BLOCKS.has(el.tagName) && visit('close', el);
  }
  let node = root.firstChild;
  while (node) {
    if (visit('enter', node)) return true;
    let down = false;
    if (node.nodeType === 3) {
      if (visit('text', node)) return true;
    } else if (node.nodeType === 1) {
      const tag = node.tagName;
      if (tag === 'BR') {
        if (visit('br', node)) return true;
      } else if (!SKIPPED.has(tag)) {
        if (BLOCKS.has(tag) && visit('open', node)) return true;
        down = true;
      }
    }
    if (down && node.firstChild) {
      node = node.firstChild;
      continue;
    }
    if (down && leave(node)) return true;
    while (!node.nextSibling) {
      node = node.parentNode;
      if (!node || node === root) return false;
      if (leave(node)) return true;
    }
    node = node.nextSibling;
  }
  return false;
}

// The count of positions and what the last counted unit was.
const START = 0, CHAR = 1, SPACE = 2, BREAK = 3;
function Counter() {
  this.n = 0;
  this.last = START;
  this.pending = false; // a block boundary waits for text after it
}
function spaceCode(k) {
  return k === 32 || k === 9 || k === 10 || k === 13 || k === 12;
}
// Whether the character of code k counts in the current state.
Counter.prototype.counts = function (k, pre) {
  return pre || !spaceCode(k) || this.last === CHAR;
};
// Counts a character that counts; true when a pending boundary was counted
// first.
Counter.prototype.add = function (k, pre) {
  let broke = false;
  if (this.pending && (pre || !spaceCode(k))) {
    this.pending = false;
    this.n++;
    broke = true;
  }
  this.n++;
  if (pre) this.last = k === 10 ? BREAK : CHAR;
  else this.last = spaceCode(k) ? SPACE : CHAR;
  return broke;
};
// Counts the characters from .. to - 1 of s; the index after the last one
// that counted, or -1 when none did.
Counter.prototype.run = function (s, from, to, pre) {
  let n = this.n, last = this.last, pending = this.pending, after = -1;
  if (pre) {
    if (to > from) {
      if (pending) {
        n++;
        pending = false;
      }
      n += to - from;
      last = s.charCodeAt(to - 1) === 10 ? BREAK : CHAR;
      after = to;
    }
  } else {
    for (let i = from; i < to; i++) {
      const k = s.charCodeAt(i);
      if (k === 32 || k === 9 || k === 10 || k === 13 || k === 12) {
        if (last === CHAR) {
          n++;
          last = SPACE;
          after = i + 1;
        }
      } else {
        if (pending) {
          n++;
          pending = false;
        }
        n++;
        last = CHAR;
        after = i + 1;
      }
    }
  }
  this.n = n;
  this.last = last;
  this.pending = pending;
  return after;
};
Counter.prototype.boundary = function () {
  if (this.last === CHAR || this.last === SPACE) {
    this.pending = true;
    this.last = BREAK;
  }
};
Counter.prototype.lineBreak = function () {
  let broke = false;
  if (this.pending) {
    this.pending = false;
    this.n++;
    broke = true;
  }
  this.n++;
  this.last = BREAK;
  return broke;
};

function indexIn(node) {
  let i = 0;
  for (let n = node.previousSibling; n; n = n.previousSibling) i++;
  return i;
}

// The document points of positions (ascending), in one walk: the point of
// position p lies after the p-th unit (position 0 and below: before the
// first unit, so that text put there joins the first line); beyond the end,
// the end of the text.
function pointsAt(positions) {
  const body = document.body;
  if (!body) return null;
  const points = new Array(positions.length).fill(null);
  const count = positions.length;
  const c = new Counter();
  let t = 0, end = {node: body, offset: 0};
  // Resolves the targets up to position upto at point.
  function resolve(upto, point) {
    while (t < count && positions[t] <= upto) points[t++] = point;
  }
  function exact(at, point) {
    while (t < count && positions[t] === at) points[t++] = point;
  }
  walk(body, function (kind, node) {
    if (kind === 'text') {
      const s = node.data, pre = isPre(node);
      const n = c.n, last = c.last, pending = c.pending;
      const after = c.run(s, 0, s.length, pre);
      if (c.n < positions[t]) {
        if (after >= 0) end = {node: node, offset: after};
        return false;
      }
      // A position lies in this node: count again character by character.
      c.n = n;
      c.last = last;
      c.pending = pending;
      for (let i = 0; i < s.length && t < count; i++) {
        const k = s.charCodeAt(i);
        if (!c.counts(k, pre)) continue;
        resolve(c.n, {node: node, offset: i});
        if (c.add(k, pre)) exact(c.n - 1, {node: node, offset: i});
        end = {node: node, offset: i + 1};
        exact(c.n, end);
      }
    } else if (kind === 'br') {
      const at = indexIn(node), parent = node.parentNode;
      resolve(c.n, {node: parent, offset: at});
      if (c.lineBreak()) exact(c.n - 1, {node: parent, offset: at});
      end = {node: parent, offset: at + 1};
      exact(c.n, end);
    } else if (kind === 'open' || kind === 'close') {
      c.boundary();
    }
    return t >= count;
  });
  for (; t < count; t++) points[t] = end;
  return points;
}

// The position of a document point: the units before it.
function positionOf(container, offset) {
  const body = document.body;
  if (!body || !container || (container !== body && !body.contains(container))) return 0;
  let target = null, endOf = null, text = null;
  if (container.nodeType === 3) text = container;
  else if (offset < container.childNodes.length) target = container.childNodes[offset];
  else endOf = container;
  const c = new Counter();
  let stopped = false, result = -1;
  // After the point, a pending boundary counts when text follows.
  function after(kind, node, from) {
    if (kind === 'text') {
      const s = node.data, pre = isPre(node);
      for (let i = from; i < s.length; i++)
        if (pre || !spaceCode(s.charCodeAt(i))) {
          result = c.n + 1;
          return true;
        }
    } else if (kind === 'br') {
      result = c.n + 1;
      return true;
    }
    return false;
  }
  function stop() {
    stopped = true;
    if (!c.pending) {
      result = c.n;
      return true;
    }
    return false;
  }
  walk(body, function (kind, node) {
    if (stopped) return after(kind, node, 0);
    if (kind === 'enter' && node === target) return stop();
    if (kind === 'leave' && node === endOf) return stop();
    if (kind === 'text') {
      const s = node.data, pre = isPre(node);
      const upto = node === text ? Math.min(offset, s.length) : s.length;
      c.run(s, 0, upto, pre);
      if (node === text) return stop() || after(kind, node, upto);
    } else if (kind === 'br') {
      c.lineBreak();
    } else if (kind === 'open' || kind === 'close') {
      c.boundary();
    }
    return false;
  });
  return result >= 0 ? result : c.n;
}

function selection() {
  return window.getSelection();
}

// The selection's range, or a caret at the start of the body when there is
// none.
function currentRange() {
  const sel = selection();
  if (sel && sel.rangeCount > 0) return sel.getRangeAt(0);
  const r = document.createRange();
  r.setStart(document.body, 0);
  r.collapse(true);
  return r;
}

function select(range) {
  const sel = selection();
  sel.removeAllRanges();
  sel.addRange(range);
}

function rangeHTML(range) {
  const box = document.createElement('div');
  box.appendChild(range.cloneContents());
  return box.innerHTML;
}

// Replaces the range's content by html; the range ends after it, or holds
// it with keep.
function paste(range, html, keep) {
  range.deleteContents();
  const fragment = range.createContextualFragment(html);
  const first = fragment.firstChild, last = fragment.lastChild;
  range.insertNode(fragment);
  if (keep && first) {
    range.setStartBefore(first);
    range.setEndAfter(last);
    return range;
  }
  if (last) range.setStartAfter(last);
  range.collapse(true);
  return range;
}

// The child indexes that lead from the body down to node; null when node
// lies outside the body.
function pathFromBody(node) {
  const body = document.body, path = [];
  for (let n = node; n !== body; n = n.parentNode) {
    if (!n || !n.parentNode) return null;
    path.push(indexIn(n));
  }
  return path.reverse();
}

function nodeAtPath(root, path) {
  let n = root;
  for (const i of path) n = n.childNodes[i];
  return n;
}

// The body's HTML with the range's content replaced by html, written into a
// detached copy of the body: the document on screen never changes.
function bodyHTMLWith(range, html) {
  const start = pathFromBody(range.startContainer), end = pathFromBody(range.endContainer);
  if (!start || !end) throw new Error('The selection lies outside the body');
  const copy = document.body.cloneNode(true);
  const r = document.createRange();
  r.setStart(nodeAtPath(copy, start), range.startOffset);
  r.setEnd(nodeAtPath(copy, end), range.endOffset);
  paste(r, html);
  return copy.innerHTML;
}

// The range's content holds a block (a paragraph, a list item, a cell ...).
function holdsBlock(range) {
  for (const el of range.cloneContents().querySelectorAll('*'))
    if (BLOCKS.has(el.tagName)) return true;
  return false;
}

function hasBlock(el) {
  if (BLOCKS.has(el.tagName)) return true;
  for (const inner of el.getElementsByTagName('*'))
    if (BLOCKS.has(inner.tagName)) return true;
  return false;
}

function isInline(node) {
  return node.nodeType === 1 && node !== document.body && !BLOCKS.has(node.tagName);
}

// Moves the range's ends between nodes: a text node that an end cuts is
// split there, and an end at the edge of a text node goes outside it, so
// that every node lies wholly inside the range or not; an end at the edge of
// an inline element goes outside it too, so that the element is marked
// whole.
function endsBetweenNodes(range) {
  const start = range.startContainer;
  if (start.nodeType === 3) {
    // A split moves an end in the same node into the new one.
    if (range.startOffset > 0 && range.startOffset < start.length) start.splitText(range.startOffset);
    if (range.startOffset === 0) range.setStartBefore(start);
    else range.setStartAfter(start);
  }
  const end = range.endContainer;
  if (end.nodeType === 3) {
    if (range.endOffset > 0 && range.endOffset < end.length) end.splitText(range.endOffset);
    if (range.endOffset === 0) range.setEndBefore(end);
    else range.setEndAfter(end);
  }
  while (range.startOffset === 0 && isInline(range.startContainer)) range.setStartBefore(range.startContainer);
  while (range.endOffset === range.endContainer.childNodes.length && isInline(range.endContainer))
    range.setEndAfter(range.endContainer);
}

// The runs of neighbouring inline nodes that lie wholly inside the range,
// each within its block: the largest such nodes, none of them a block or
// holding one.
function inlineRuns(range) {
  const runs = [];
  function visit(parent) {
    let run = null, i = 0;
    for (let n = parent.firstChild; n; n = n.nextSibling, i++) {
      const element = n.nodeType === 1;
      if (element && SKIPPED.has(n.tagName)) {
        run = null;
      } else if (range.comparePoint(parent, i) === 0 && range.comparePoint(parent, i + 1) === 0 &&
                 !(element && hasBlock(n))) {
        if (!run) runs.push(run = []);
        run.push(n);
      } else {
        run = null;
        if (element && range.intersectsNode(n)) visit(n);
      }
    }
  }
  const top = range.commonAncestorContainer;
  if (top.nodeType === 1) visit(top);
  return runs;
}

// A run with something to show: text other than blanks, or an element other
// than a line break.
function showsSomething(run) {
  return run.some(function (n) {
    return n.nodeType === 1 ? n.tagName !== 'BR' : n.nodeType === 3 && /\S/.test(n.data);
  });
}

// Marks the range with html, an element that holds the range's HTML: the
// range is replaced by it. A range that holds blocks is marked block by
// block instead: an inline marking around blocks paints nothing and does not
// outlive the source being read again, so each run of the range's inline
// content gets its own copy of the marking's element (without its content),
// inside its block. The range holds the marking (the markings from the
// first to the last) afterwards.
function mark(range, html) {
  if (!holdsBlock(range)) return paste(range, html, true);
  const box = document.createElement('template');
  box.innerHTML = html;
  const marking = box.content.firstElementChild;
  if (!marking) throw new Error('The marking is no element: ' + html);
  endsBetweenNodes(range);
  let first = null, last = null;
  for (const run of inlineRuns(range)) {
    if (!showsSomething(run)) continue;
    const wrap = marking.cloneNode(false);
    run[0].parentNode.insertBefore(wrap, run[0]);
    for (const n of run) wrap.appendChild(n);
    first = first || wrap;
    last = wrap;
  }
  if (first) {
    range.setStartBefore(first);
    range.setEndAfter(last);
  }
  return range;
}

// The processed markings of the program's texts: elements of class extract
// or clozed (in any case).
function isMarking(node) {
  if (node.nodeType !== 1) return false;
  for (const c of node.classList) {
    const k = c.toLowerCase();
    if (k === 'extract' || k === 'clozed') return true;
  }
  return false;
}

// The marking that holds the point, or else the one that ends right before
// it; null when there is none.
function markingAt(container, offset) {
  for (let n = container; n && n !== document.body; n = n.parentNode)
    if (isMarking(n)) return n;
  let n = null;
  if (container.nodeType === 3) n = offset === 0 ? container.previousSibling : null;
  else if (offset > 0) n = container.childNodes[offset - 1];
  for (; n; n = n.lastChild)
    if (isMarking(n)) return n;
  return null;
}

// A caret that caretAfterMarking put right after a marking: the marking and
// the caret's position. The browser would add the text typed there to the
// marking (it continues the inline element before the caret); the first text
// typed at that caret goes after the marking instead, and the text typed
// after it follows it there.
let typingAfter = null;
function typeAfterMarking(e) {
  const armed = typingAfter;
  typingAfter = null;
  if (!armed || e.inputType !== 'insertText' || !e.data || !armed.marking.isConnected) return;
  const sel = selection();
  if (sel.rangeCount !== 1 || !sel.isCollapsed) return;
  const r = sel.getRangeAt(0);
  if (positionOf(r.startContainer, r.startOffset) !== armed.position) return;
  const m = armed.marking;
  let text = m.nextSibling;
  if (!text || text.nodeType !== 3) {
    text = document.createTextNode('');
    m.parentNode.insertBefore(text, m.nextSibling);
  }
  // A blank before blanks, or at the end of a line, would not show.
  const data = e.data === ' ' && (text.length === 0 || spaceCode(text.data.charCodeAt(0))) ? '\u00a0' : e.data;
  text.insertData(0, data);
  sel.collapse(text, data.length);
  e.preventDefault();
}
document.addEventListener('beforeinput', typeAfterMarking, true);

// Every character that letter case changes, followed by its case key: the
// program's rule for a learner's words, which keeps the length of a text.
const caseKeyMap = (function () {
  const m = new Map(), chars = Array.from(__QV_CASE_KEY_PAIRS__);
  for (let i = 0; i + 1 < chars.length; i += 2) m.set(chars[i], chars[i + 1]);
  return m;
})();

function caseKeys(text) {
  let out = '';
  for (const ch of text) {
    const key = caseKeyMap.get(ch);
    out += key === undefined ? ch : key;
  }
  return out;
}

// The text nodes of the body with their offsets in the joined text.
function textMap() {
  const nodes = [], starts = [];
  let joined = '';
  walk(document.body, function (kind, node) {
    if (kind === 'text') {
      nodes.push(node);
      starts.push(joined.length);
      joined += node.data;
    }
    return false;
  });
  return {nodes: nodes, starts: starts, text: caseKeys(joined.replace(/[\t\n\r\f]/g, ' '))};
}

function nodeAt(map, index, isEnd) {
  let lo = 0, hi = map.nodes.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (map.starts[mid] < index || (!isEnd && map.starts[mid] === index)) lo = mid;
    else hi = mid - 1;
  }
  return {node: map.nodes[lo], offset: index - map.starts[lo]};
}

function mapIndexOf(map, container, offset) {
  if (container.nodeType === 3) {
    const i = map.nodes.indexOf(container);
    if (i >= 0) return map.starts[i] + offset;
  }
  const probe = document.createRange();
  for (let i = 0; i < map.nodes.length; i++) {
    probe.selectNode(map.nodes[i]);
    if (probe.comparePoint(container, offset) <= 0) return map.starts[i];
  }
  return map.text.length;
}

function matchRange(map, index, length) {
  const a = nodeAt(map, index, false), b = nodeAt(map, index + length, true);
  const r = document.createRange();
  r.setStart(a.node, a.offset);
  r.setEnd(b.node, b.offset);
  return r;
}

function needle(text) {
  return caseKeys(String(text).replace(/[\t\n\r\f]/g, ' '));
}

// The first occurrence of text at or after index, as a range (ignoring case).
function findFrom(text, container, offset) {
  if (!document.body || !text) return null;
  const map = textMap();
  const from = container ? mapIndexOf(map, container, offset) : 0;
  const at = map.text.indexOf(needle(text), from);
  return at < 0 ? null : matchRange(map, at, text.length);
}

function reveal(range) {
  const el = range.startContainer.nodeType === 1 ? range.startContainer : range.startContainer.parentElement;
  if (el && el.scrollIntoView) el.scrollIntoView({block: 'nearest'});
}

function linkOf(target) {
  for (let el = target; el && el.nodeType === 1; el = el.parentElement)
    if (el.tagName === 'A' && el.getAttribute('href')) return el.getAttribute('href');
  return '';
}

function selectedLength() {
  const s = window.getSelection ? window.getSelection() : null;
  return s ? s.toString().length : 0;
}

function describe(e) {
  return {
    key: e.keyCode || 0, char: e.key || '', ctrl: !!e.ctrlKey, shift: !!e.shiftKey, alt: !!e.altKey,
    button: e.button || 0, x: e.clientX || 0, y: e.clientY || 0, offsetX: e.offsetX || 0, offsetY: e.offsetY || 0,
    href: linkOf(e.target), sel: selectedLength(), body: !!document.body
  };
}

// The keys whose work the program does itself on the element window, so the
// browser must not do its own first: Enter over a selection (it ends editing)
// and Shift+Insert (it pastes).
function programsKey(e) {
  if (!window.__qvProgramKeys || e.type !== 'keydown' || e.ctrlKey || e.altKey) return false;
  return (e.keyCode === 13 && !e.shiftKey && selectedLength() > 0) || (e.keyCode === 45 && e.shiftKey);
}

window.__qvWeb = {
  state: function () {
    const html = !!(document.documentElement && document.documentElement.tagName === 'HTML');
    return {ready: document.readyState, html: html, body: !!document.body};
  },
  text: function () {
    return document.body ? document.body.innerText : '';
  },
  bodyHTML: function () {
    return document.body ? document.body.innerHTML : '';
  },
  outerHTML: function () {
    const root = document.documentElement;
    if (!root) return '';
    const body = document.body;
    if (!body) return root.outerHTML;
    // The status frame (setBorder) belongs to the window, not to the text:
    // the source is taken without it, from the body's start tag as a copy of
    // the body without its content writes it (the body on screen stays as it
    // is, and needs no new styling).
    const html = root.outerHTML;
    const bare = body.cloneNode(false);
    const shownTag = bare.outerHTML.slice(0, bare.outerHTML.lastIndexOf('</'));
    for (const p of ['outline-style', 'outline-color', 'outline-width', 'outline-offset', 'overflow'])
      bare.style.removeProperty(p);
    if (!bare.getAttribute('style')) bare.removeAttribute('style');
    const savedTag = bare.outerHTML.slice(0, bare.outerHTML.lastIndexOf('</'));
    const at = html.indexOf(shownTag);
    return at < 0 ? html : html.slice(0, at) + savedTag + html.slice(at + shownTag.length);
  },
  innerHTML: function () {
    return document.documentElement ? document.documentElement.innerHTML : '';
  },
  setBodyHTML: function (html) {
    if (!document.body) return false;
    document.body.innerHTML = html;
    return true;
  },
  length: function () {
    return positionOf(document.body, document.body ? document.body.childNodes.length : 0);
  },
  selStart: function () {
    if (!document.body) return 0;
    const r = currentRange();
    return positionOf(r.startContainer, r.startOffset);
  },
  selEnd: function () {
    if (!document.body) return 0;
    const r = currentRange();
    return positionOf(r.endContainer, r.endOffset);
  },
  // The selection's start and end in one call.
  selRange: function () {
    if (!document.body) return [0, 0];
    const r = currentRange();
    return [positionOf(r.startContainer, r.startOffset),
            r.collapsed ? positionOf(r.startContainer, r.startOffset) : positionOf(r.endContainer, r.endOffset)];
  },
  setSelection: function (start, length) {
    if (!document.body) return false;
    const p = pointsAt(length > 0 ? [start, start + length] : [start]);
    const r = document.createRange();
    r.setStart(p[0].node, p[0].offset);
    if (length > 0) r.setEnd(p[1].node, p[1].offset);
    select(r);
    return true;
  },
  selectEnd: function () {
    if (!document.body) return false;
    const p = pointsAt([Number.MAX_SAFE_INTEGER])[0];
    const r = document.createRange();
    r.setStart(p.node, p.offset);
    select(r);
    return true;
  },
  clearSelection: function () {
    const sel = selection();
    if (sel.rangeCount > 0) sel.deleteFromDocument();
    return true;
  },
  selText: function () {
    return String(selection());
  },
  selHTML: function () {
    return document.body ? rangeHTML(currentRange()) : '';
  },
  replaceSelection: function (html) {
    if (!document.body) return false;
    select(paste(currentRange(), html));
    return true;
  },
  // The body's HTML as it would be with html in place of the selection.
  bodyHTMLWithSelectionAs: function (html) {
    return document.body ? bodyHTMLWith(currentRange(), html) : '';
  },
  // Collapses the selection after the marking that holds its end or ends
  // there (at its end when there is none); the text typed next at the caret
  // goes after the marking.
  caretAfterMarking: function () {
    if (!document.body) return false;
    const r = currentRange();
    const m = markingAt(r.endContainer, r.endOffset);
    if (m) r.setStartAfter(m);
    else r.setStart(r.endContainer, r.endOffset);
    r.collapse(true);
    select(r);
    typingAfter = m ? {marking: m, position: positionOf(r.startContainer, r.startOffset)} : null;
    return true;
  },
  markSelection: function (html) {
    if (!document.body) return false;
    select(mark(currentRange(), html));
    return true;
  },
  findText: function (text) {
    if (!document.body) return false;
    const r = currentRange();
    const found = findFrom(text, r.startContainer, r.startOffset);
    if (found) select(found);
    return !!found;
  },
  // Selects the next occurrence after the selection's end and shows it.
  findNext: function (text) {
    if (!document.body) return false;
    const r = currentRange();
    const found = findFrom(text, r.endContainer, r.endOffset);
    if (!found) return false;
    reveal(found);
    select(found);
    return true;
  },
  // Every occurrence of text in the body (ignoring case): their HTML, the
  // ranges kept for replaceMatches.
  findMatches: function (text) {
    window.__qvMatches = [];
    if (!document.body || !text) return [];
    const map = textMap(), n = needle(text), found = [];
    for (let at = map.text.indexOf(n); at >= 0; at = map.text.indexOf(n, at + n.length)) {
      const r = matchRange(map, at, n.length);
      window.__qvMatches.push(r);
      found.push(rangeHTML(r));
    }
    return found;
  },
  replaceMatches: function (htmls) {
    const ranges = window.__qvMatches || [];
    for (let i = Math.min(ranges.length, htmls.length) - 1; i >= 0; i--) paste(ranges[i], htmls[i]);
    window.__qvMatches = [];
    return true;
  },
  scrollTop: function () {
    return Math.round(window.scrollY);
  },
  scrollTo: function (y) {
    window.scrollTo(0, y);
    return true;
  },
  caretAt: function (x, y) {
    const r = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
    if (r) select(r);
    return !!r;
  },
  applyStyleSheet: function (href) {
    if (!document.body) return false;
    const head = document.head || document.documentElement;
    // Applied already: the program's sheet first, every other one off. A
    // sheet put in again would have the whole text styled and laid out anew.
    const first = head.firstElementChild;
    if (first && first.tagName === 'LINK' && first.rel === 'stylesheet' && first.getAttribute('href') === href &&
        first.sheet && !first.sheet.disabled &&
        Array.from(document.styleSheets).every(function (s) { return s === first.sheet || s.disabled; }))
      return true;
    for (const sheet of Array.from(document.styleSheets)) sheet.disabled = true;
    for (const l of Array.from(head.querySelectorAll('link[rel=stylesheet]')))
      if (l.getAttribute('href') === href) l.remove();
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.type = 'text/css';
    link.href = href;
    head.insertBefore(link, head.firstChild);
    return true;
  },
  // The frame is an outline: it takes no room, so that the text keeps its
  // place, line for line, when the frame comes or goes (a press that starts
  // editing must leave the words under the mouse).
  setBorder: function (style, color) {
    if (!document.body) return false;
    const s = document.body.style;
    s.outlineStyle = 'none';
    s.overflow = 'auto';
    s.outlineStyle = style;
    if (color) s.outlineColor = color;
    s.outlineWidth = 'thin';
    s.outlineOffset = '-1px';
    return true;
  },
  border: function () {
    if (!document.body) return '';
    const s = document.body.style;
    return s.outlineStyle + ' ' + s.outlineColor + ' ' + s.outlineWidth;
  },
  setEditable: function (on) {
    if (!document.body) return false;
    document.body.setAttribute('contentEditable', on ? 'true' : 'false');
    if (on) document.body.focus();
    return true;
  },
  bodyTextEmpty: function () {
    return !document.body || document.body.innerText.trim() === '';
  },
  direction: function () {
    return document.body ? document.body.style.direction : 'ltr';
  },
  setDirection: function (dir) {
    if (!document.body || document.body.style.direction === dir) return false;
    document.body.style.direction = dir;
    return true;
  },
  exec: function (command, value) {
    return document.execCommand(command, false, value === null ? undefined : value);
  },
  queryValue: function (command) {
    return document.queryCommandValue(command);
  },
  queryState: function (command) {
    return document.queryCommandState(command);
  },
  commandAvailable: function (command) {
    return document.queryCommandSupported(command) && document.queryCommandEnabled(command);
  },
  focus: function () {
    window.focus();
    if (document.body && document.body.isContentEditable) document.body.focus();
    return true;
  },
  // Sends the document's mouse, key and context-menu events to the program;
  // with programKeys the program does the work of some keys itself.
  listen: function (on, programKeys) {
    for (const [name, f] of window.__qvListeners || []) document.removeEventListener(name, f, true);
    window.__qvListeners = [];
    window.__qvProgramKeys = !!programKeys;
    if (!on) return true;
    for (const name of ['mousedown', 'keypress', 'keydown', 'contextmenu']) {
      const f = function (e) {
        const data = describe(e);
        if (programsKey(e)) e.preventDefault();
        if (window.__qvEmit) window.__qvEmit(name, data);
      };
      document.addEventListener(name, f, true);
      window.__qvListeners.push([name, f]);
    }
    return true;
  }
};
window.__qvWebReady = true;
})();
)JS";

// The JavaScript string literal of every code point whose case key differs
// from it, each followed by its key. Letters with case stand in the first
// two planes only.
QString caseKeyPairsLiteral()
{
    // The quotes belong to the result because the token stands bare in the script as the argument
    // of Array.from. Only Unicode escapes go between them, so a quote, backslash or line end in
    // the table cannot end the literal early. caseKeyMap takes the elements two by two, and
    // caseKeys folds both the page's text and the words searched for. An index found in the folded
    // text then serves as an offset into the unfolded text nodes, which holds only while a
    // character and its key take the same number of UTF-16 units.
    QString literal = QStringLiteral("'");
    // Appends one code point to the table as JavaScript escapes; it holds literal by reference, so
    // the order of the calls is the order of the table. JavaScript wants exactly four hex digits
    // after the u, hence the width of 4 filled with zeros: U+0041 must come out with the digits
    // 0041. With only 41 the script would have a syntax error and none of the library would run.
    const auto escape = [&literal](char32_t c) {
        // Up to U+FFFF there is one UTF-16 unit to write, above it two, the high surrogate before
        // the low one. U+10400 becomes the units d801 and dc00, and the script engine joins the
        // two escapes into one character again. Writing the code point itself would not do: of the
        // digits 10400 the escape would take 1040 and leave the last 0 as a character of its own,
        // which would also put every later pair out of step.
        for (char16_t u : QChar::fromUcs4(c))
            literal += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    };
    // The bound is inclusive and is the last code point of the second plane. A character beyond it
    // gets no entry, so caseKeys would leave it as it is and a search would tell its cases apart;
    // if CaseKey ever changes letters of a higher plane, this bound has to grow with it.
    for (char32_t c = 0; c <= 0x1FFFF; ++c) {
        // Surrogates (U+D800 to U+DFFF) are halves of characters and have no case of their own.
        // They must stay out of the table: a high half written next to a low half would be read by
        // Array.from as one element instead of two, and from there on keys would be taken for
        // characters and characters for keys.
        if (QChar::isSurrogate(c))
            continue;
        // The key is a single code point, which lets the table alternate strictly between
        // character and key without separators or lengths. Taking it from CaseKey, instead of
        // lower-casing in the script, makes the page compare letters by the program's own rule;
        // JavaScript's toLowerCase can lengthen a text (U+0130 becomes two units), which would
        // shift the offsets of the matches after it.
        const char32_t key = CaseKey(c);
        // A character that is its own key needs no entry, since caseKeys keeps a character that
        // the map does not hold. This leaves digits, blanks and the letters that already are keys
        // out of the script and keeps the table small.
        if (key != c) {
            // The character goes first and its key second, because caseKeyMap uses the even
            // elements as what to look up and the odd ones as what to put in their place. In the
            // other order the map would turn keys back into characters, and where several
            // characters share a key only the last of them would remain.
            escape(c);
            // Each character needs its key right behind it, as one missing element would shift all
            // pairs that follow. If U+0041 had the key U+0061, the two calls would add 12
            // characters of script, which the engine reads as two elements and one map entry. A
            // pair from the second plane adds 24 characters, four UTF-16 units, and still gives
            // two elements, because Array.from goes by code points.
            escape(key);
        }
    }
    // With no pair found the result is an empty literal, still valid script: the loop of
    // caseKeyMap does not run, the map stays empty and the search tells upper from lower case.
    return literal + u'\'';
}

} // namespace

// The returned text is one complete script that has to run in a page before window.__qvWeb is
// called there, and running it again in the same page changes nothing. What the calls remember
// lives in the page, not here. findMatches keeps its ranges until replaceMatches uses them, so the
// two belong together and the replacements must come in the order of the matches; they are pasted
// from last to first, so that the text where the waiting ranges lie stays put. The marking kept by
// caretAfterMarking serves only the next input event, whether or not that event types text.
QString WebLibrarySource()
{
    // Built at the first call and kept until the program ends, because the table takes 129,024
    // calls of CaseKey (131,072 code points less 2,048 surrogates). The language makes this
    // initialization happen once even when threads meet here. It also freezes the table: a later
    // change in what CaseKey answers would not reach the pages. The token must be spelled as in
    // the script, or the replacement finds nothing and the script stops at an unknown name before
    // it defines window.__qvWeb.
    static const QString source =
        QString::fromUtf8(Library).replace(QStringLiteral("__QV_CASE_KEY_PAIRS__"), caseKeyPairsLiteral());
    // The copy shares its characters with the kept string, so handing out this long text is cheap,
    // and a caller that changes its copy leaves the kept one alone.
    return source;
}
