# The two commands of the README, and the steps they are made of.
#   make run    build Pelmora and open it
#   make test   build and run every test
SHELL := /bin/bash
PRESET ?= release
BUILD := build/$(PRESET)

.PHONY: run test bench bootstrap build deb

bootstrap:
	@scripts/bootstrap.sh

build: bootstrap
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

# The sample animations are drawn into $(BUILD)/samples, again whenever the
# zyr tool that writes them was rebuilt.
run: build
	@[ $(BUILD)/samples -nt $(BUILD)/tools/zyr ] || { rm -rf $(BUILD)/samples $(BUILD)/samples.tmp && \
	  $(BUILD)/tools/zyr sample --all $(BUILD)/samples.tmp && mv $(BUILD)/samples.tmp $(BUILD)/samples; }
	@scripts/run-pelmora.sh $(BUILD) $(BUILD)/samples

test: bootstrap
	@scripts/test-all.sh

bench: build
	@scripts/bench-all.sh $(BUILD)

deb: bootstrap
	@scripts/make-deb.sh
