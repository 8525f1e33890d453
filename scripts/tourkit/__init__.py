"""What the screen tour (scripts/tour) is made of:

    story     the tour's steps and checks, written once, and the layout the forms give
    desktop   the x11 and wine modes, on an X server under openbox
    wayland   the wayland mode, under weston
    forms     the reader of the form resources
    session   processes, polling, the display servers
    screen    screenshots and what is read from them
    x11       what an X desktop tells of its windows
    report    the PASS, FAIL and SKIP lines and the summary
"""
