// The application's functions on a page, in its own script world: the page's scripts cannot see
// or replace them. The browser layer calls them by name (quelvo.<name>(…)) with JSON arguments.
var quelvo = {};
