// The canvas backend's side in the page: the forms' canvases, their pictures put on each animation
// frame that finds them changed, and the keys and box sizes the page sees, handed to the UI thread.
// Everything here runs on the page's thread. Without a page (node) the forms' pictures are kept
// all the same, with no canvas to put them on.
mergeInto(LibraryManager.library, {
  $qvCanvasViews: function() {
    if (!Module['qvCanvasViews']) Module['qvCanvasViews'] = {views: new Map(), frameRequested: false};
    return Module['qvCanvasViews'];
  },

  // Keys that type a character: one code point, or the few named ones that have a control code.
  $qvTypedCode: function(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return 0;
    const named = {Enter: 13, Escape: 27, Backspace: 8};
    if (named[event.key]) return named[event.key];
    const codePoint = event.key.codePointAt(0);
    return String.fromCodePoint(codePoint) === event.key ? codePoint : 0;
  },

  // Chromium copies a shared buffer's bytes one by one, but its doubles as a block: the picture
  // goes over as doubles where it is aligned for them, its odd end as bytes.
  $qvCopyPicture: function(image, pixels, bytes) {
    const heap = HEAPU8;
    const words = pixels % 8 === 0 ? bytes >> 3 : 0;
    if (words) new Float64Array(image.data.buffer, 0, words).set(new Float64Array(heap.buffer, pixels, words));
    image.data.set(heap.subarray(pixels + words * 8, pixels + bytes), words * 8);
  },

  $qvPutPicture__deps: ['$qvObserveBox', '$qvCopyPicture'],
  $qvPutPicture: function(view) {
    if (!_qv_canvas_take(view.picture)) return;
    const width = _qv_canvas_width(view.picture);
    const height = _qv_canvas_height(view.picture);
    if (width > 0 && height > 0) {
      if (!view.image || view.image.width !== width || view.image.height !== height)
        view.image = new ImageData(width, height);
      qvCopyPicture(view.image, _qv_canvas_pixels(view.picture), width * height * 4);
    }
    _qv_canvas_taken(view.picture);
    if (!(width > 0 && height > 0)) return;
    const canvas = view.canvas;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    view.context.putImageData(view.image, 0, 0);
    Module['frames'] = (Module['frames'] || 0) + 1;
    if (Module['onFrame']) Module['onFrame'](canvas);
    qvObserveBox(view);
  },

  // Once the canvas has its picture's size: a box the page lays out otherwise is the form's new size.
  $qvObserveBox: function(view) {
    if (view.observer) return;
    view.observer = new ResizeObserver(function(entries) {
      const box = entries[entries.length - 1].contentRect;
      const width = Math.round(box.width);
      const height = Math.round(box.height);
      if (width > 0 && height > 0 && (width !== view.canvas.width || height !== view.canvas.height))
        _qv_canvas_resize(view.window, width, height);
    });
    view.observer.observe(view.canvas);
  },

  $qvRequestFrame__deps: ['$qvCanvasViews', '$qvPutPicture'],
  $qvRequestFrame: function() {
    const page = qvCanvasViews();
    if (page.frameRequested || !page.views.size) return;
    page.frameRequested = true;
    requestAnimationFrame(function() {
      page.frameRequested = false;
      page.views.forEach(function(view) { if (view.canvas) qvPutPicture(view); });
      qvRequestFrame();
    });
  },

  qv_canvas_adopt__proxy: 'async',
  qv_canvas_adopt__sig: 'vii',
  qv_canvas_adopt__deps: ['$qvCanvasViews', '$qvRequestFrame', '$qvTypedCode'],
  qv_canvas_adopt: function(window, picture) {
    const view = {window: window, picture: picture, canvas: null, image: null, observer: null};
    qvCanvasViews().views.set(picture, view);
    if (typeof document === 'undefined') return;
    const given = Module['canvases'] && Module['canvases'].shift();
    const canvas = given || document.body.appendChild(document.createElement('canvas'));
    if (!canvas.hasAttribute('tabindex')) canvas.tabIndex = 0;
    if (!canvas.hasAttribute('role')) canvas.setAttribute('role', 'img');
    view.canvas = canvas;
    view.own = !given;
    // Every picture is opaque, which spares the page's compositor the blending.
    view.context = canvas.getContext('2d', {alpha: false});
    view.onKey = function(event) {
      const code = qvTypedCode(event);
      if (!code) return;
      event.preventDefault();
      _qv_canvas_key(window, code);
    };
    canvas.addEventListener('keydown', view.onKey);
    qvRequestFrame();
  },

  qv_canvas_show__proxy: 'async',
  qv_canvas_show__sig: 'vii',
  qv_canvas_show__deps: ['$qvCanvasViews'],
  qv_canvas_show: function(picture, shown) {
    const view = qvCanvasViews().views.get(picture);
    if (view && view.canvas) view.canvas.style.visibility = shown ? '' : 'hidden';
  },

  qv_canvas_caption__proxy: 'async',
  qv_canvas_caption__sig: 'vii',
  qv_canvas_caption__deps: ['$qvCanvasViews', 'free'],
  qv_canvas_caption: function(picture, text) {
    const view = qvCanvasViews().views.get(picture);
    if (view && view.canvas) view.canvas.setAttribute('aria-label', UTF8ToString(text));
    _free(text);
  },

  qv_canvas_release__proxy: 'async',
  qv_canvas_release__sig: 'vi',
  qv_canvas_release__deps: ['$qvCanvasViews'],
  qv_canvas_release: function(picture) {
    const views = qvCanvasViews().views;
    const view = views.get(picture);
    if (view && view.canvas) {
      view.canvas.removeEventListener('keydown', view.onKey);
      if (view.observer) view.observer.disconnect();
      if (view.own) view.canvas.remove();
    }
    views.delete(picture);
    _qv_canvas_free(picture);
  },
});
