(function () {
  function style() {
    var st = document.createElement('style');
    st.id = 'quelvo-reading';
    st.textContent = '.quelvo-stem{position:sticky;top:0;z-index:2;background:#fff;' +
      'box-shadow:0 2px 4px rgba(0,0,0,.18);padding:2px 4px;margin-bottom:6px;}' +
      'select[id^=problem_]{font-size:15px;min-width:6em;min-height:26px;margin:2px 6px 2px 0;}';
    document.head.appendChild(st);
  }
  function isHeading(d) {
    var p = d.firstElementChild;
    return !p || p.tagName !== 'P' || (p.childNodes.length === 1 && p.firstChild.tagName === 'B');
  }
  document.addEventListener('DOMContentLoaded', function () {
    if (document.head) style();
    var kids = Array.prototype.slice.call(document.body.children);
    for (var i = 0; i < kids.length; i++) {
      var d = kids[i];
      if (d.tagName !== 'DIV' || d.getAttribute('style') !== 'font-size:18px' || isHeading(d)) continue;
      var next = d.nextElementSibling;
      if (!next || !next.classList.contains('wk')) continue;
      var section = document.createElement('section');
      section.className = 'quelvo-case';
      d.parentNode.insertBefore(section, d);
      section.appendChild(d);
      d.classList.add('quelvo-stem');
      while (section.nextElementSibling && section.nextElementSibling.classList.contains('wk'))
        section.appendChild(section.nextElementSibling);
    }
  });
})();
