quelvo.policy = function (policy) {
  function put(head) {
    var m = document.createElement('meta');
    m.httpEquiv = 'Content-Security-Policy';
    m.content = policy;
    head.insertBefore(m, head.firstChild);
  }
  if (document.head) { put(document.head); return; }
  var seen = new MutationObserver(function () {
    if (!document.head) return;
    seen.disconnect();
    put(document.head);
  });
  seen.observe(document, { childList: true, subtree: true });
};
