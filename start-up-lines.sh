# Lines for the camera's start-up script. Copy this file's lines into it as they
# are: their Unix line endings matter (README-CARD.txt, step 6). /mnt/card is
# where the camera sees its card: change it in both lines if yours differs.

# tovrin, ten seconds after start-up, once the firmware's command service is up,
# with its log on the card.
(sleep 10; /mnt/card/tovrin > /mnt/card/tovrin.log 2>&1) &

# The probe (step 5), for one start-up only: remove the # to run it.
#/mnt/card/tovrin-probe > /mnt/card/camera-settings.json
