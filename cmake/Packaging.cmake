# What `cmake --install` copies besides the targets' own files.

# Everything `cmake --install` copies is made with the program, so that an
# install after building the target dortelgpx alone finds it all.
add_dependencies(dortelgpx icon_png)
