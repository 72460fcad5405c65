# The two commands of the README. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

# ccache hits across clones in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test deps build

deps:
	bash deps/install.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DKV_SKIP= $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash tools/run-demo.sh $(BUILD)

test: build
	bash tools/run-tests.sh $(BUILD)
