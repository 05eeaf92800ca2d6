#pragma once

#include <functional>

class WebView;

// A web page that scrolls with the native surface around it instead of inside the engine, so
// that a refresh header (and, on the task page, the slot area) can stand on that surface. The
// web view's own scrolling is off; after each finished load and whenever the page's content
// changes size, its height is measured by a script in the page and handed to `apply`.
void followPageHeight(WebView *webView, std::function<void(int height)> apply);

// Measures the page once.
void measurePageHeight(WebView *webView, std::function<void(int height)> apply);
