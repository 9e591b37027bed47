quelvo.theme = function (css) {
  function put() {
    var old = document.getElementById('quelvo-theme');
    if (old) old.remove();
    if (!css) return;
    var st = document.createElement('style');
    st.id = 'quelvo-theme';
    st.textContent = css;
    document.head.appendChild(st);
  }
  if (document.head) { put(); return; }
  var seen = new MutationObserver(function () {
    if (!document.head) return;
    seen.disconnect();
    put();
  });
  seen.observe(document, { childList: true, subtree: true });
};
