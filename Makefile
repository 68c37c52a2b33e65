# Every target installs what is missing first, so a fresh Debian machine needs nothing else.
JOBS ?= $(shell nproc)

.PHONY: all deps build test test-asan test-tsan test-debug clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset default

test-%: deps
	@cmake --preset $* >/dev/null
	@cmake --build --preset $* -j $(JOBS)
	@ctest --preset $*

# The marquee in this terminal until q or Ctrl-C; without a terminal, one cycle of it in demo.gif.
.PHONY: demo
demo: build
	@if [ -t 0 ] && [ -t 1 ]; then \
	  build/bin/quorventa play; \
	else \
	  build/bin/quorventa render --led-size 4 --columns 64 --out demo.gif && \
	  echo "demo: no terminal here, so the marquee went to $(CURDIR)/demo.gif"; \
	fi

clean:
	rm -rf build build-debug build-asan build-tsan
