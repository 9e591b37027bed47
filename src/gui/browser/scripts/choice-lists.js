document.addEventListener('change', function (ev) {
  var s = ev.target;
  if (!s || s.tagName !== 'SELECT' || !/^problem_[0-9]+$/.test(s.id) || !s.getAttribute('onchange')) return;
  var text = s.nextElementSibling ? s.nextElementSibling.textContent : '';
  var m = /^\s*([0-9]+)、/.exec(text);
  if (!m) return;
  var id = s.id.substring(8);
  setTimeout(function () { window.location.href = 'http://stat' + m[1] + '_' + id; }, 0);
}, true);
