# make run: set up, build and start the program. make test: set up, build and run every test.
# Both install what the build needs on a fresh Debian machine first.

PACKAGES := cmake ninja-build g++ lld ccache libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libglm-dev libexpat1-dev libpng-dev libsdl2-dev iproute2 nftables libopenal-dev sox libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri xvfb libx11-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libsquish-dev libccd-dev libswresample-dev libfreetype-dev fonts-dejavu-core libassimp-dev assimp-testmodels
JOBS ?= $(shell nproc)
# Extra cache settings for every configuration, e.g. CMAKE_ARGS=-DKG_PCH=ON (as CI does).
CMAKE_ARGS ?=

.PHONY: fuzz run test final bench setup tsan clean

# Baseline libraries that only the benchmarks link.
BENCH_PACKAGES := libeigen3-dev libbullet-dev libdeflate-dev librecast-dev libode-dev libnanoflann-dev libboost-dev libstb-dev libirrlicht-dev libogre-1.12-dev liblua5.4-dev libimgui-dev

setup:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing; \
	fi

test: setup
	cmake --preset debug $(CMAKE_ARGS)
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

# The program needs no benchmark baselines: only `make bench` installs those.
run: setup
	cmake --preset release -DKG_BENCH=OFF $(CMAKE_ARGS)
	cmake --build --preset release -j $(JOBS) --target kelgrin kg_demo_data
	./build/release/app/kelgrin $$([ -z "$$DISPLAY" ] && echo /frames 900)

final: setup
	cmake --preset final $(CMAKE_ARGS)
	cmake --build --preset final -j $(JOBS)

bench: setup
	@$(MAKE) --no-print-directory setup PACKAGES="$(BENCH_PACKAGES)"
	cmake --preset release $(CMAKE_ARGS)
	cmake --build --preset release -j $(JOBS)

# Only the test binaries of code that runs threads (tests/CMakeLists.txt says which), each run whole
# and shuffled; `ctest --preset tsan -L "$$(cat build/tsan/kg_tsan_labels.txt)"` runs them a
# process per test.
tsan: setup
	cmake --preset tsan $(CMAKE_ARGS)
	cmake --build --preset tsan -j $(JOBS) --target kg_tsan_tests
	ctest --preset tsan-whole -j $(JOBS)

clean:
	rm -rf build

# libFuzzer targets, each run briefly (clang with its sanitizer runtime).
FUZZ_PACKAGES := clang libclang-rt-14-dev
fuzz: setup
	@$(MAKE) --no-print-directory setup PACKAGES="$(FUZZ_PACKAGES)"
	cmake --preset fuzz $(CMAKE_ARGS)
	cmake --build --preset fuzz -j $(JOBS) --target kg_fuzz_targets
	ctest --preset fuzz -j $(JOBS)
