// The "value" of each element of a list of ids, as [found, value] pairs: what the user entered for
// inputs, the attribute for the rest ("" when missing). "!id": whether the element is shown;
// "#name": the type of the inputs of that name (or "select" for a choice list); "@name": the
// letters of the ticked inputs of that name (or a choice list's choice).
quelvo.readValues = function (ids) {
  var out = [];
  for (var i = 0; i < ids.length; i++) {
    if (ids[i].charAt(0) === '!') {
      var s = document.getElementById(ids[i].substring(1));
      out.push([true, s && String(s.style.display).toLowerCase() !== 'none' ? '1' : '']);
      continue;
    }
    if (ids[i].charAt(0) === '#') {
      var n = document.getElementsByName(ids[i].substring(1));
      var sl = document.getElementById('problem_' + ids[i].substring(ids[i].indexOf('_') + 1));
      out.push([true, n.length ? String(n[0].type) : (sl && sl.tagName === 'SELECT' ? 'select' : '')]);
      continue;
    }
    if (ids[i].charAt(0) === '@') {
      var g = document.getElementsByName(ids[i].substring(1)), c = '';
      for (var j = 0; j < g.length; j++) { if (g[j].checked) c += g[j].value; }
      if (!g.length) {
        var l = document.getElementById('problem_' + ids[i].substring(ids[i].indexOf('_') + 1));
        if (l && l.tagName === 'SELECT') { out.push([true, l.value === 'daan' ? '' : l.value]); continue; }
      }
      out.push([g.length > 0, c]);
      continue;
    }
    var e = document.getElementById(ids[i]);
    if (!e) { out.push([false, '']); continue; }
    var t = e.tagName;
    var v = (t === 'INPUT' || t === 'SELECT' || t === 'TEXTAREA') ? e.value : e.getAttribute('value');
    out.push([true, v === null ? '' : String(v)]);
  }
  return out;
};

// Sets the "value" of element `id` (and what an input shows).
quelvo.setValue = function (id, v) {
  var e = document.getElementById(id);
  if (!e) return;
  e.setAttribute('value', v);
  var t = e.tagName;
  if (t === 'INPUT' || t === 'SELECT' || t === 'TEXTAREA') e.value = v;
};

// Ticks the kept answers again: [input name, letters, result id, result, question id] each. One
// pass over the page's inputs (a lookup by name per question would walk the page each time), then
// the result elements by id.
quelvo.restoreChoices = function (a) {
  var m = Object.create(null), i, j;
  for (i = 0; i < a.length; i++) m[a[i][0]] = a[i][1].split('');
  var g = document.getElementsByTagName('input');
  for (j = 0; j < g.length; j++) {
    var k = m[g[j].name], t = g[j].type;
    if (k && (t === 'radio' || t === 'checkbox')) g[j].checked = k.indexOf(g[j].value) >= 0;
  }
  for (i = 0; i < a.length; i++) {
    var r = document.getElementById(a[i][2]);
    if (r) r.setAttribute('value', a[i][3]);
    var l = document.getElementById(a[i][4]);
    if (l && l.tagName === 'SELECT') l.value = a[i][1];
  }
};

// Adds the explanation `html` to the answer block `id`, once.
quelvo.showExplanation = function (id, html) {
  var e = document.getElementById(id);
  if (e && !e.querySelector('.reviewExplain')) e.insertAdjacentHTML('beforeend', html);
};

// Moves to anchor `f` of the page; the same anchor again (after scrolling away) scrolls to it. A
// box under a case's pinned stem (reading.js) stops below the stem.
quelvo.jumpTo = function (f) {
  var h = location.hash;
  try { h = decodeURIComponent(h); } catch (e) {}
  var e = document.getElementById(f) || document.getElementsByName(f)[0];
  if (h !== '#' + f) location.hash = f; else if (e) e.scrollIntoView();
  var c = e && e.closest ? e.closest('.quelvo-case') : null;
  var st = c ? c.querySelector('.quelvo-stem') : null;
  if (st && st !== e) {
    var gap = st.getBoundingClientRect().height + 8 - e.getBoundingClientRect().top;
    if (gap > 0) window.scrollBy(0, -gap);
  }
};

// A card button: question box `anchor`; an item without a numbered box is brought into view by
// its own element `item` (a numbered box of the same number still comes first).
quelvo.showQuestion = function (anchor, item) {
  if (document.getElementById(anchor) || !item) { document.location.href = '#' + anchor; return; }
  var t = document.getElementById(item);
  if (t) t.scrollIntoView();
};

// 继续上次: the question after question element `id` (the last one, if `id` is the last), brought
// into view as a card jump would.
quelvo.continueAfter = function (id) {
  var all = Array.prototype.slice.call(document.querySelectorAll('[id^=problem_]'));
  var i = all.findIndex(function (e) { return e.id === id; });
  if (i < 0) return;
  var t = all[Math.min(i + 1, all.length - 1)], b = t.closest('.wk');
  if (b && b.id) { document.location.href = '#' + b.id; return; }
  t.scrollIntoView();
};

// Marks every occurrence of `phrase` in the page's text (ASCII letters without regard to case, as
// the search matches them) with a highlight; the number marked.
quelvo.highlight = function (phrase) {
  if (!phrase || !document.body) return 0;
  if (!document.getElementById('quelvo-hit-style')) {
    var st = document.createElement('style');
    st.id = 'quelvo-hit-style';
    st.textContent = 'mark.quelvo-hit{background:#ffe082;color:inherit;padding:0 1px;border-radius:2px;}';
    (document.head || document.body).appendChild(st);
  }
  var fold = function (s) { return s.replace(/[A-Z]/g, function (c) { return c.toLowerCase(); }); };
  var needle = fold(phrase), nodes = [], n = 0;
  var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null);
  while (walker.nextNode()) nodes.push(walker.currentNode);
  for (var i = 0; i < nodes.length; i++) {
    var node = nodes[i], parent = node.parentNode;
    if (!parent || /^(SCRIPT|STYLE|TEXTAREA|OPTION|SELECT|MARK)$/.test(parent.nodeName)) continue;
    var text = node.nodeValue, hay = fold(text), at = hay.indexOf(needle);
    if (at < 0) continue;
    var frag = document.createDocumentFragment(), from = 0;
    while (at >= 0) {
      frag.appendChild(document.createTextNode(text.substring(from, at)));
      var m = document.createElement('mark');
      m.className = 'quelvo-hit';
      m.textContent = text.substring(at, at + needle.length);
      frag.appendChild(m);
      n++;
      from = at + needle.length;
      at = hay.indexOf(needle, from);
    }
    frag.appendChild(document.createTextNode(text.substring(from)));
    parent.replaceChild(frag, node);
  }
  return n;
};
