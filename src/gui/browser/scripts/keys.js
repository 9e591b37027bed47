quelvo.keys = function (exam) {
  function boxes() { return Array.prototype.slice.call(document.querySelectorAll('.wk')); }
  var current = null;
  function mark(b) {
    if (current === b) return;
    if (current) current.classList.remove('quelvo-current');
    current = b;
    if (b && !exam) b.classList.add('quelvo-current');
  }
  function nearestTop() {
    var bs = boxes(), best = null, bestDistance = 1e9;
    for (var i = 0; i < bs.length; i++) {
      var r = bs[i].getBoundingClientRect();
      if (r.bottom <= 8) continue;
      if (r.top > window.innerHeight) break;
      var d = Math.abs(r.top);
      if (d < bestDistance) { bestDistance = d; best = bs[i]; }
    }
    return best;
  }
  function ready() {
    if (!exam && document.head && !document.getElementById('quelvo-keys')) {
      var st = document.createElement('style');
      st.id = 'quelvo-keys';
      st.textContent = '.quelvo-current{outline:2px solid #64b5f6 !important;outline-offset:-1px;}';
      document.head.appendChild(st);
    }
    mark(nearestTop());
  }
  document.addEventListener('DOMContentLoaded', ready);
  var pending = false, byKey = false;
  function inView(b) {
    var r = b.getBoundingClientRect();
    return r.bottom > 8 && r.top < window.innerHeight;
  }
  window.addEventListener('scroll', function () {
    if (pending) return;
    pending = true;
    requestAnimationFrame(function () {
      pending = false;
      // A box the keys chose stays current while it is in view: the last boxes of a page can
      // never reach the top.
      if (byKey && current && inView(current)) return;
      byKey = false;
      mark(nearestTop());
    });
  }, { passive: true });
  function go(step) {
    var bs = boxes();
    if (!bs.length) return;
    var i = bs.indexOf(current || nearestTop());
    var j = Math.max(0, Math.min(bs.length - 1, i + step));
    byKey = true;
    bs[j].scrollIntoView({ block: 'start' });
    mark(bs[j]);
  }
  function clickIn(box, selector) { var e = box.querySelector(selector); if (e) e.click(); }
  // The B-type items: their choice lists, in page order.
  function lists() { return Array.prototype.slice.call(document.querySelectorAll('select[id^=problem_]')); }
  function goList(from, step) {
    var ls = lists();
    if (!ls.length) return false;
    var i = ls.indexOf(from);
    var j = i < 0 ? 0 : Math.max(0, Math.min(ls.length - 1, i + step));
    ls[j].focus();
    ls[j].scrollIntoView({ block: 'center' });
    return true;
  }
  document.addEventListener('keydown', function (ev) {
    if (ev.ctrlKey || ev.altKey || ev.metaKey) return;
    var t = ev.target, tag = t && t.tagName;
    if (tag === 'SELECT' && !exam && /^problem_/.test(t.id)) {
      // The focused B-type item takes the letter typed; ↓/J and ↑/K go to the next or previous
      // item instead of running through the letters (each of which would be an answer).
      var key = ev.key, letter = /^[a-oA-O]$/.test(key) ? key.toUpperCase() : '';
      var has = letter && Array.prototype.some.call(t.options, function (o) { return o.value === letter; });
      if (has) {
        if (t.value !== letter) {
          t.value = letter;
          t.dispatchEvent(new Event('change', { bubbles: true }));
        }
      } else if (key === 'ArrowDown' || key === 'j' || key === 'J') {
        goList(t, 1);
      } else if (key === 'ArrowUp' || key === 'k' || key === 'K') {
        goList(t, -1);
      } else {
        return;
      }
      ev.preventDefault();
      ev.stopPropagation();
      return;
    }
    if (tag === 'TEXTAREA' || tag === 'SELECT' || (tag === 'INPUT' && t.type === 'text')) return;
    if (!exam && !boxes().length && (ev.key === 'ArrowDown' || ev.key === 'j' || ev.key === 'J') && goList(null, 1)) {
      ev.preventDefault();
      ev.stopPropagation();
      return;
    }
    var b = current || nearestTop();
    if (!b) return;
    var k = ev.key, handled = true;
    var option = /^[a-eA-E]$/.test(k) ? k.toUpperCase().charCodeAt(0) - 65
               : /^[1-5]$/.test(k) ? k.charCodeAt(0) - 49 : -1;
    if (option >= 0) {
      var inputs = b.querySelectorAll('input[type=radio],input[type=checkbox]');
      if (inputs[option]) inputs[option].click();
    } else if (exam) {
      handled = false;
    } else if (k === 'ArrowDown' || k === 'j' || k === 'J') {
      go(1);
    } else if (k === 'ArrowUp' || k === 'k' || k === 'K') {
      go(-1);
    } else if (k === ' ') {
      clickIn(b, 'input[id^=display_answer_]');
    } else if (k === 'f' || k === 'F') {
      clickIn(b, 'input[id^=scbt_]');
    } else if (k === 'n' || k === 'N') {
      clickIn(b, 'input[id^=notes_]');
    } else {
      handled = false;
    }
    if (handled) { ev.preventDefault(); ev.stopPropagation(); }
  }, true);
};
