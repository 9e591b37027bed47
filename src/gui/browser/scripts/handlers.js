(function () {
  var call = function (name, el, arg) {
    var f = window[name];
    if (typeof f === 'function') arg === undefined ? f(el) : f(el, arg);
  };
  var forms = [
    [/^this\.blur\(\)$/, function (el) { el.blur(); }],
    [/^return false$/, function (el, ev) { ev.preventDefault(); }],
    [/^document\.selection\.empty\(\)$/, function () { var s = window.getSelection(); if (s) s.removeAllRanges(); }],
    [/^B_radio_select\(this\)$/, function (el) { call('B_radio_select', el); }],
    [/^showAnswer\(this,"(answer_result_[0-9]{1,18})"\)$/, function (el, ev, m) { call('showAnswer', el, m[1]); }],
    [/^window\.location\.href\('(http:\/\/(?:ctfk|ctsc|note)[0-9]{1,18})'\)$/,
     function (el, ev, m) { window.location.assign(m[1]); }],
    [/^(selectAnswer|selectCheckboxAnswer)\(this\)(?:;window\.location\.href\('(http:\/\/(?:stat[0-9A-Za-z]{0,18}_[0-9]{1,18}|scbt_[0-9]{1,18}))'\))?$/,
     function (el, ev, m) { call(m[1], el); if (m[2]) window.location.assign(m[2]); }]
  ];
  function run(el, ev) {
    var code = el.getAttribute('on' + ev.type);
    if (code === null) return;
    for (var i = 0; i < forms.length; i++) {
      var m = forms[i][0].exec(code);
      if (m) { try { forms[i][1](el, ev, m); } catch (e) {} return; }
    }
  }
  function dispatch(ev) {
    var path = ev.composedPath();
    for (var i = 0; i < path.length; i++) {
      var el = path[i];
      if (el && el.nodeType === 1) run(el, ev);
      if (!ev.bubbles) break;
    }
  }
  ['click', 'change', 'focus', 'selectstart', 'select'].forEach(function (type) {
    window.addEventListener(type, dispatch, true);
  });
  Object.defineProperty(Document.prototype, 'selection', {
    get: function () { return { empty: function () { var s = window.getSelection(); if (s) s.removeAllRanges(); } }; },
    configurable: true
  });
  window.addEventListener('contextmenu', function (e) { e.preventDefault(); }, true);
})();
